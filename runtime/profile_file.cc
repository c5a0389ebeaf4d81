/*
 * Parses profile text line by line into sections of key/value pairs kept in file order, then
 * answers lookups by case-insensitive linear search. Sections and entries are only appended, never
 * replaced, so lookups find the first occurrence of a name. ProfileNumber stands apart and reads
 * any value string.
 */
#include "runtime/profile_file.h"

#include <cctype>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Strips spaces, tabs and carriage returns, so a "\r\n" line end loses its "\r". Other whitespace
// stays.
std::string Trimmed(const std::string& text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

// Only a matching pair is removed: 'a' becomes a, while 'a" and a lone quote are left unchanged.
std::string Unquoted(const std::string& value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

// The cast to unsigned char keeps bytes above 127 valid arguments for tolower.
bool SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

// A repeated header returns the first section of that name, so a later [A] adds its keys to the
// first A. AddEntry still keeps the first value of each key there.
ProfileSection* Section(Profile* profile, const std::string& name) {
  for (ProfileSection& section : profile->sections) {
    if (SameName(section.name, name)) return &section;
  }
  profile->sections.push_back({name, {}});
  return &profile->sections.back();
}

void AddEntry(ProfileSection* section, const std::string& key,
              const std::string& value) {
  for (const auto& entry : section->entries) {
    if (SameName(entry.first, key)) return;
  }
  section->entries.emplace_back(key, value);
}

}  // namespace

Profile ParseProfile(const std::string& text) {
  Profile profile;
  ProfileSection* current = nullptr;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    // A final line without "\n" runs to the end of the text.
    if (end == std::string::npos) end = text.size();
    const std::string line = Trimmed(text.substr(start, end - start));
    start = end + 1;
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    // "[ a ]" names section "a", and text after "]" is ignored. A "[" line with no "]" is skipped
    // but leaves the current section unchanged.
    if (line[0] == '[') {
      const size_t close = line.find(']');
      if (close != std::string::npos) {
        current = Section(&profile, Trimmed(line.substr(1, close - 1)));
      }
      continue;
    }
    // Splitting at the first "=" makes "a=b=c" give key a and value b=c.
    const size_t equals = line.find('=');
    if (current == nullptr || equals == std::string::npos) continue;
    const std::string key = Trimmed(line.substr(0, equals));
    if (key.empty()) continue;
    AddEntry(current, key, Unquoted(Trimmed(line.substr(equals + 1))));
  }
  return profile;
}

const ProfileSection* FindProfileSection(const Profile& profile,
                                         const std::string& name) {
  for (const ProfileSection& section : profile.sections) {
    if (SameName(section.name, name)) return &section;
  }
  return nullptr;
}

bool FindProfileValue(const Profile& profile, const std::string& section,
                      const std::string& key, std::string* value) {
  const ProfileSection* found = FindProfileSection(profile, section);
  if (found == nullptr) return false;
  for (const auto& entry : found->entries) {
    if (SameName(entry.first, key)) {
      *value = entry.second;
      return true;
    }
  }
  return false;
}

// Digits accumulate with unsigned wraparound, and a minus sign negates modulo 2^32. " -5" gives
// 4294967291, "+12abc" gives 12, and "abc" gives 0.
uint32_t ProfileNumber(const std::string& value) {
  size_t at = 0;
  while (at < value.size() && IsBlank(value[at])) ++at;
  bool negative = false;
  if (at < value.size() && (value[at] == '-' || value[at] == '+')) {
    negative = value[at] == '-';
    ++at;
  }
  uint32_t number = 0;
  while (at < value.size() && value[at] >= '0' && value[at] <= '9') {
    number = number * 10u + static_cast<uint32_t>(value[at] - '0');
    ++at;
  }
  return negative ? 0u - number : number;
}
