// GetProfileIntA and GetProfileStringA over an INI file.
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/services/profile.h"
#include "runtime/services/profile_file.h"

namespace q9dos {

namespace {

// The file is read whole and in binary, so the parser sees "\r\n" as written. A file that cannot
// be opened gives an empty Profile, so every look-up misses and the defaults apply.
Profile ReadProfile() {
  std::ifstream file(ProfilePath(), std::ios::binary);
  if (!file) return Profile();
  std::ostringstream text;
  text << file.rdbuf();
  return ParseProfile(text.str());
}

// Copies `text` cut to size - 1 and zero-terminated; answers the count.
uint32_t CopyCut(const std::string& text, char* buffer, uint32_t size) {
  // Needs size >= 1, which GetProfileStringA ensures. Example: "hello" with size 4 copies "hel",
  // stores a zero at 3 and answers 3.
  const uint32_t count =
      text.size() < size - 1 ? static_cast<uint32_t>(text.size()) : size - 1;
  std::memcpy(buffer, text.data(), count);
  buffer[count] = '\0';
  return count;
}

// Names zero-terminated one after another, ended by one more zero.
uint32_t CopyNameList(const std::vector<std::string>& names, char* buffer,
                      uint32_t size) {
  // With size 1 only the final zero fits, so nothing is listed.
  if (size < 2) {
    buffer[0] = '\0';
    return 0;
  }
  std::string list;
  for (const std::string& name : names) list += name + '\0';
  if (list.size() <= size - 1) {
    std::memcpy(buffer, list.data(), list.size());
    buffer[list.size()] = '\0';
    return static_cast<uint32_t>(list.size());
  }
  // Example: names "a" and "bc" make "a\0bc\0", 5 bytes. Size 5 keeps "a\0b", zeros bytes 3 and 4
  // and answers 3, so the last name may be cut partway.
  std::memcpy(buffer, list.data(), size - 2);
  buffer[size - 2] = '\0';
  buffer[size - 1] = '\0';
  return size - 2;
}

std::string DefaultText(const char* default_value) {
  std::string text = default_value == nullptr ? "" : default_value;
  // Only trailing spaces and tabs go; leading blanks stay.
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
    text.pop_back();
  }
  return text;
}

}  // namespace

extern "C" {

uint32_t GetProfileIntA(const char* section, const char* key, int32_t default_value) {
  std::string value;
  if (section == nullptr || key == nullptr ||
      !FindProfileValue(ReadProfile(), section, key, &value) || value.empty()) {
    // default_value comes back in its own bits, so -1 answers 4294967295.
    return static_cast<uint32_t>(default_value);
  }
  return ProfileNumber(value);
}

uint32_t GetProfileStringA(const char* section, const char* key,
                           const char* default_value, char* buffer, uint32_t size) {
  if (buffer == nullptr || size == 0) return 0;
  const Profile profile = ReadProfile();
  if (section == nullptr) {
    std::vector<std::string> names;
    for (const ProfileSection& s : profile.sections) names.push_back(s.name);
    return CopyNameList(names, buffer, size);
  }
  if (key == nullptr) {
    std::vector<std::string> names;
    const ProfileSection* found = FindProfileSection(profile, section);
    if (found != nullptr) {
      for (const auto& entry : found->entries) names.push_back(entry.first);
    }
    return CopyNameList(names, buffer, size);
  }
  std::string value;
  // Only an absent key takes the default; a key with an empty value copies "".
  if (!FindProfileValue(profile, section, key, &value)) {
    value = DefaultText(default_value);
  }
  return CopyCut(value, buffer, size);
}

}  // extern "C"

}  // namespace q9dos
