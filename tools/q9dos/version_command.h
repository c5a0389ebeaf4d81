// q9dos --version: the package version of q9dos and the driver library it
// loads, with that library's own description. A global option rather than
// a command, so that it may come with any command.
#ifndef Q9_TOOLS_Q9DOS_VERSION_COMMAND_H_
#define Q9_TOOLS_Q9DOS_VERSION_COMMAND_H_

#include <iosfwd>

#include "layout/session/driver_session.h"

namespace q9dos {

void RunVersion(const SessionOptions& host, const char* version, std::ostream& out);

}  // namespace q9dos

#endif  // Q9_TOOLS_Q9DOS_VERSION_COMMAND_H_
