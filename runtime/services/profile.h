// The user's profile on POSIX: GetProfileIntA and GetProfileStringA
// (declared in host/profile.h) read an INI file. On Windows the system's own
// functions are used and nothing here is built.
//
// Where the file lives, first match wins:
//   1. the file named by the environment variable Q9_PROFILE (when set and
//      not empty; it need not exist);
//   2. $XDG_CONFIG_HOME/q9dos/profile.ini (when XDG_CONFIG_HOME is set and
//      not empty);
//   3. $HOME/.config/q9dos/profile.ini.
// The file is read afresh on every call, so changes apply to the next
// control block the driver builds. A missing or unreadable file reads as an
// empty profile. Its syntax is runtime/services/profile_file.h's.
//
// As on Windows:
// - GetProfileIntA answers `default_value` when the section or key is absent
//   or the value is empty; otherwise the leading decimal number of the value
//   (optional sign; a negative number comes back in two's complement), 0 when
//   the value does not start with one.
// - GetProfileStringA copies the value, or `default_value` (null reads as
//   "", trailing blanks dropped) when the key is absent, cut to size - 1
//   characters and zero-terminated; it answers the characters copied. A
//   null section lists the section names, a null key the section's key
//   names: each name zero-terminated, one more zero after the last; when the
//   list does not fit it is cut and the answer is size - 2. A null buffer or
//   a size of 0 answers 0 and stores nothing.
#ifndef Q9_RUNTIME_SERVICES_PROFILE_H_
#define Q9_RUNTIME_SERVICES_PROFILE_H_

#include <string>

#include "host/profile.h"

namespace q9dos {

constexpr const char* kProfileVariable = "Q9_PROFILE";

// The profile file the functions read now (POSIX only).
std::string ProfilePath();

}  // namespace q9dos

#endif  // Q9_RUNTIME_SERVICES_PROFILE_H_
