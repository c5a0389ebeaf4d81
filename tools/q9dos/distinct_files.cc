/*
 * Before a command opens or writes anything, refuses an output path that names one of its inputs,
 * comparing the files by identity and throwing a UsageError that names the input.
 */
#include "tools/q9dos/distinct_files.h"

#include <filesystem>
#include <system_error>

#include "tools/q9dos/usage_error.h"

namespace q9dos {

void RefuseOutputThatIsInput(const std::string& command, const std::string& output_what,
                             const std::string& output,
                             const std::vector<InputFile>& inputs) {
  if (output.empty()) return;
  for (const InputFile& input : inputs) {
    if (input.path.empty()) continue;
    // This overload of equivalent does not throw: when either file is missing or cannot be
    // examined, it returns false and the output is allowed.
    std::error_code error;
    if (std::filesystem::equivalent(output, input.path, error))
      throw UsageError(output_what + " is " + input.what + " " + input.path +
                           " itself, which the command reads; nothing was written "
                           "(give another file)",
                       command);
  }
}

}  // namespace q9dos
