// A mistake in how q9dos was called: an unknown command or option, a
// missing or malformed argument. main() prints it as
//   q9dos: MESSAGE (see q9dos COMMAND --help)
// and exits with status 2, without the host error number that the driver's
// own failures carry.
#ifndef Q9_TOOLS_Q9DOS_USAGE_ERROR_H_
#define Q9_TOOLS_Q9DOS_USAGE_ERROR_H_

#include <stdexcept>
#include <string>
#include <utility>

namespace q9dos {

class UsageError : public std::runtime_error {
 public:
  // `command` is the command whose help explains the usage ("dump"), or ""
  // for q9dos's own.
  explicit UsageError(const std::string& message, std::string command = "")
      : std::runtime_error(message), command_(std::move(command)) {}
  const std::string& Command() const { return command_; }

  // "q9dos: MESSAGE (see q9dos COMMAND --help)".
  std::string Line() const {
    return std::string("q9dos: ") + what() + " (see q9dos " +
           (command_.empty() ? "" : command_ + " ") + "--help)";
  }

 private:
  std::string command_;
};

}  // namespace q9dos

#endif  // Q9_TOOLS_Q9DOS_USAGE_ERROR_H_
