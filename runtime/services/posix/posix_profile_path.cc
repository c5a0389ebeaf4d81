// Where the POSIX profile lives (runtime/services/profile.h).
#include <cstdlib>
#include <string>

#include "runtime/services/profile.h"

namespace q9dos {

namespace {

// An unset variable and one set to empty both read as "", so either falls through to the next
// choice.
std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

}  // namespace

std::string ProfilePath() {
  const std::string chosen = Variable(kProfileVariable);
  if (!chosen.empty()) return chosen;
  const std::string config = Variable("XDG_CONFIG_HOME");
  if (!config.empty()) return config + "/q9dos/profile.ini";
  // With HOME unset or empty the result is "/.config/q9dos/profile.ini".
  return Variable("HOME") + "/.config/q9dos/profile.ini";
}

}  // namespace q9dos
