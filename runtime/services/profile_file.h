// Reading profile (INI) text the way the Windows profile functions read
// theirs. Used by the POSIX GetProfileIntA and GetProfileStringA
// (runtime/services/profile.h). ParseProfile reads the text with libinih and exists on
// POSIX only; the rules that turn what it reads into a Profile, the look-ups
// and the numbers are platform-neutral, so that they are tested everywhere.
//
// Rules:
// - Lines end with "\n" or "\r\n". A line "[name]" starts a section; other
//   lines "key=value" belong to the section above them; lines starting with
//   ";" or "#", blank lines, lines without "=" or ":" and keys before the
//   first section are ignored. A line never continues on the next one, and a
//   line of any length is read whole (up to 1 GiB).
// - Section and key names are trimmed of blanks and compared without regard
//   to ASCII case. A value is trimmed of blanks, and one pair of matching
//   quotes ('...' or "...") around it is removed. ";" inside a value is part
//   of it (no trailing comments).
// - When a section or key occurs more than once, the first occurrence wins.
// Where the reading differs from Windows':
// - The first "=" or ":" of a line ends the key: "a:b=c" is key "a" with
//   value "b=c" (Windows: key "a:b", value "c").
// - A section name keeps its first 49 characters only; a longer one is
//   found by those 49.
// - A section with an empty name ("[]") reads like no section: its keys are
//   ignored.
// - A UTF-8 byte-order mark at the start is skipped, and a zero byte ends the
//   text.
#ifndef Q9_RUNTIME_SERVICES_PROFILE_FILE_H_
#define Q9_RUNTIME_SERVICES_PROFILE_FILE_H_

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace q9dos {

struct ProfileSection {
  std::string name;
  std::vector<std::pair<std::string, std::string>> entries;  // key, value
};

struct Profile {
  std::vector<ProfileSection> sections;  // in file order, first occurrences
};

#if !defined(_WIN32)
Profile ParseProfile(const std::string& text);
#endif

// What the parser found, added by the rules above: a section named `name`
// (untrimmed), and an entry of section `section` (untrimmed, empty before
// the first section). Each keeps the first occurrence of its name.
void AddProfileSection(Profile* profile, const std::string& name);
void AddProfileEntry(Profile* profile, const std::string& section, const std::string& key,
                     const std::string& value);

// The section named `name`, or null.
const ProfileSection* FindProfileSection(const Profile& profile, const std::string& name);
// The value of `key` in `section`; false when either is absent.
bool FindProfileValue(const Profile& profile, const std::string& section,
                      const std::string& key, std::string* value);
// The number a value stands for: optional blanks, an optional sign and the
// decimal digits that follow; 0 when there are none. Overflow wraps in 32
// bits, as a signed value read into an unsigned result does.
uint32_t ProfileNumber(const std::string& value);

}  // namespace q9dos

#endif  // Q9_RUNTIME_SERVICES_PROFILE_FILE_H_
