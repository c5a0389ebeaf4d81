// The one failure every q9dos command reports: a host error number and a
// sentence that says what was being done. main() prints it as one line,
//   q9dos: orders.dat: open: error 2 (file not found)
// and exits with status 1.
#ifndef Q9_CLI_CLI_ERROR_H_
#define Q9_CLI_CLI_ERROR_H_

#include <stdexcept>
#include <string>
#include <system_error>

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

// The host error for a failed system or file system call on `path`.
int HostErrorOf(const std::error_code& code, const std::string& path);

// The exception being handled, in the form of DescribeCliError. Exceptions
// other than CliError get the host error closest to their kind: the errno
// of a system or file system error, 8 for memory, 31 for anything else.
// Call it only inside a catch block.
std::string DescribeCurrentException();

#endif  // Q9_CLI_CLI_ERROR_H_
