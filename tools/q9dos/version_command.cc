/*
 * Prints the q9dos version, then the path and description of the driver library that a session
 * loads.
 */
#include "tools/q9dos/version_command.h"

#include <cstring>
#include <ostream>
#include <string>

#include "host/driver_services.h"

namespace q9dos {

void RunVersion(const SessionOptions& host, const char* version, std::ostream& out) {
  out << "q9dos " << version << '\n';
  DriverSession session(host);
  const DrvReg& reg = *session.Library().Registration();
  // strnlen stops at the array's end when the description fills it without a terminating zero.
  out << "driver " << session.Library().Path() << " ("
      << std::string(reg.description, strnlen(reg.description, sizeof reg.description))
      << ")\n";
}

}  // namespace q9dos
