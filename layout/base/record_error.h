// The one failure the record library and the programs above it report: a
// host error number and a sentence that says what was being done. q9dos
// prints it as one line,
//   q9dos: orders.dat: open: error 2 (file not found)
// and exits with status 1.
#ifndef Q9_LAYOUT_BASE_RECORD_ERROR_H_
#define Q9_LAYOUT_BASE_RECORD_ERROR_H_

#include <stdexcept>
#include <string>
#include <system_error>

namespace q9dos {

class RecordError : public std::runtime_error {
 public:
  RecordError(int host_error, const std::string& what)
      : std::runtime_error(what), host_error_(host_error) {}
  int HostError() const { return host_error_; }

 private:
  int host_error_;
};

// "WHAT: error N (meaning)".
std::string DescribeRecordError(const RecordError& error);

// The host error for a failed system or file system call on `path`.
int HostErrorOf(const std::error_code& code, const std::string& path);

// The exception being handled, in the form of DescribeRecordError. Exceptions
// other than RecordError get the host error closest to their kind: the errno
// of a system or file system error, 8 for memory, 31 for anything else.
// Call it only inside a catch block.
std::string DescribeCurrentException();

}  // namespace q9dos

#endif  // Q9_LAYOUT_BASE_RECORD_ERROR_H_
