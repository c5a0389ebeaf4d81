// Running another program to its end, as the soak runs q9dos beside its
// own processes.
#ifndef Q9_TESTS_SOAK_COMMAND_RUN_H_
#define Q9_TESTS_SOAK_COMMAND_RUN_H_

#include <string>
#include <vector>

namespace q9dos {

// Runs `args` (the program first) with its standard output in `out` and
// its standard error in `err`; true when it ended with status 0. No
// argument may hold a quote.
bool RunCommand(const std::vector<std::string>& args, const std::string& out,
                const std::string& err);

}  // namespace q9dos

#endif  // Q9_TESTS_SOAK_COMMAND_RUN_H_
