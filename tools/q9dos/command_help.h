// The footer under each command's --help: its defaults and one example.
#ifndef Q9_TOOLS_Q9DOS_COMMAND_HELP_H_
#define Q9_TOOLS_Q9DOS_COMMAND_HELP_H_

#include <string>

namespace q9dos {

// The footer of `command` ("dump"), of q9dos itself for "", or "" for a
// command without one.
std::string CommandFooter(const std::string& command);

}  // namespace q9dos

#endif  // Q9_TOOLS_Q9DOS_COMMAND_HELP_H_
