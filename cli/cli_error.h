// The one failure every q9dos command reports: a host error number and a
// sentence that says what was being done. main() prints it as one line,
//   q9dos: orders.dat: open: error 2 (file not found)
// and exits with status 1.
#ifndef Q9_CLI_CLI_ERROR_H_
#define Q9_CLI_CLI_ERROR_H_

#include <stdexcept>
#include <string>

class CliError : public std::runtime_error {
 public:
  CliError(int host_error, const std::string& what)
      : std::runtime_error(what), host_error_(host_error) {}
  int HostError() const { return host_error_; }

 private:
  int host_error_;
};

// "WHAT: error N (meaning)".
std::string DescribeCliError(const CliError& error);

#endif  // Q9_CLI_CLI_ERROR_H_
