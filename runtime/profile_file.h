// Reading profile (INI) text the way the Windows profile functions read
// theirs. Used by the POSIX GetProfileIntA and GetProfileStringA
// (runtime/profile.h); platform-neutral so that it is tested everywhere.
//
// Rules:
// - Lines end with "\n" or "\r\n". A line "[name]" starts a section; other
//   lines "key=value" belong to the section above them; lines starting with
//   ";" or "#", blank lines, lines without "=" and keys before the first
//   section are ignored.
// - Section and key names are trimmed of blanks and compared without regard
//   to ASCII case. A value is trimmed of blanks, and one pair of matching
//   quotes ('...' or "...") around it is removed. ";" inside a value is part
//   of it (no trailing comments).
// - When a section or key occurs more than once, the first occurrence wins.
#ifndef Q9_RUNTIME_PROFILE_FILE_H_
#define Q9_RUNTIME_PROFILE_FILE_H_

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "host/export.h"

struct ProfileSection {
  std::string name;
  std::vector<std::pair<std::string, std::string>> entries;  // key, value
};

struct Profile {
  std::vector<ProfileSection> sections;  // in file order, first occurrences
};

Q9_RUNTIME_API Profile ParseProfile(const std::string& text);
// The section named `name`, or null.
Q9_RUNTIME_API const ProfileSection* FindProfileSection(const Profile& profile,
                                                        const std::string& name);
// The value of `key` in `section`; false when either is absent.
Q9_RUNTIME_API bool FindProfileValue(const Profile& profile,
                                     const std::string& section,
                                     const std::string& key,
                                     std::string* value);
// The number a value stands for: optional blanks, an optional sign and the
// decimal digits that follow; 0 when there are none. Overflow wraps in 32
// bits, as a signed value read into an unsigned result does.
Q9_RUNTIME_API uint32_t ProfileNumber(const std::string& value);

#endif  // Q9_RUNTIME_PROFILE_FILE_H_
