/*
 * Turns what the parser reports into a Profile and answers look-ups in it. Names are trimmed,
 * names empty after trimming are dropped, and every comparison ignores letter case through
 * std::tolower. A repeated key keeps its first value, and a repeated section adds its new keys to
 * the first one. Adding an entry creates its section on first mention, and look-ups scan sections
 * and entries in file order.
 */
#include "runtime/services/profile_file.h"

#include <cctype>

namespace q9dos {

namespace {

// '\r' counts as a blank, so names and values read from "\r\n" lines lose the carriage return.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string Trimmed(const std::string& text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

// Example: 'a b' gives a b; "x' and a lone quote stay as they are; a pair of quotes alone gives
// empty.
std::string Unquoted(const std::string& value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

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

// Finds the section or appends it; the pointer it answers points into the vector and becomes
// invalid after the next append.
ProfileSection* Section(Profile* profile, const std::string& name) {
  for (ProfileSection& section : profile->sections) {
    if (SameName(section.name, name)) return &section;
  }
  profile->sections.push_back({name, {}});
  return &profile->sections.back();
}

}  // namespace

void AddProfileSection(Profile* profile, const std::string& name) {
  const std::string trimmed = Trimmed(name);
  if (!trimmed.empty()) Section(profile, trimmed);
}

void AddProfileEntry(Profile* profile, const std::string& section, const std::string& key,
                     const std::string& value) {
  const std::string section_name = Trimmed(section);
  const std::string key_name = Trimmed(key);
  // Entries before the first section, or under a section name that trims to empty, are dropped.
  if (section_name.empty() || key_name.empty()) return;
  ProfileSection* found = Section(profile, section_name);
  for (const auto& entry : found->entries) {
    if (SameName(entry.first, key_name)) return;
  }
  // The value is trimmed before unquoting, so blanks inside the quotes stay: "  ' a '  " gives " a
  // ".
  found->entries.emplace_back(key_name, Unquoted(Trimmed(value)));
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

// Example: " -12x" skips the blank, takes the sign and 12, stops at x and answers 0u - 12, which
// is 4294967284; digits beyond 32 bits wrap modulo 2^32.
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

}  // namespace q9dos
