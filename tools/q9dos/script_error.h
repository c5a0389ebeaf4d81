// A q9dos script that did not run through: a line failed or was refused.
// The lines' own results are already on the output; main() prints this
// one-line summary as "q9dos: MESSAGE" and exits with status 1.
#ifndef Q9_TOOLS_Q9DOS_SCRIPT_ERROR_H_
#define Q9_TOOLS_Q9DOS_SCRIPT_ERROR_H_

#include <stdexcept>
#include <string>

namespace q9dos {

class ScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace q9dos

#endif  // Q9_TOOLS_Q9DOS_SCRIPT_ERROR_H_
