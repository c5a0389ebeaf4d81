/*
 * Tests the profile model. AddProfileEntry and AddProfileSection build a Profile of named sections
 * that hold entries. FindProfileValue looks up a value by section and key, and ProfileNumber turns
 * a value into an unsigned 32-bit number. On builds other than Windows, ParseProfile turns INI
 * text into a Profile, and the tests check its lookups against Windows and against its documented
 * differences. ExpectLookups runs a table of cases, always checking whether the value was found
 * and, when it was, the value itself.
 */
#include "runtime/services/profile_file.h"

#include <gtest/gtest.h>

#include <string>

namespace q9dos {

namespace {

// One expected lookup; value is compared only when found is true.
struct Lookup {
  const char* section;
  const char* key;
  bool found;
  const char* value;
};

void ExpectLookups(const Profile& profile, const Lookup* begin, const Lookup* end,
                   const std::string& context) {
  for (const Lookup* c = begin; c != end; ++c) {
    std::string value;
    EXPECT_EQ(FindProfileValue(profile, c->section, c->key, &value), c->found)
        << context << c->section << "/" << c->key;
    if (c->found) {
      EXPECT_EQ(value, c->value) << context << c->section << "/" << c->key;
    }
  }
}

// The rules that turn what the parser reports into a profile hold on every
// platform, whatever parses the text.
TEST(ProfileFile, EntriesKeepTheFirstOccurrenceOfEachName) {
  Profile profile;
  AddProfileEntry(&profile, "", "top", "ignored");  // before any section
  // Names and values are trimmed and compared without case, so the xndos/PROFILE entry below
  // leaves the first value, 1, in place.
  AddProfileEntry(&profile, " XNDOS ", " Profile ", " 1 ");
  AddProfileEntry(&profile, "xndos", "PROFILE", "2");
  // Matching double quotes around a value are stripped, while a lone quote (Half) or mixed quotes
  // (Mixed) stay.
  AddProfileEntry(&profile, "XNDOS", "Trace", "\"C:\\dos.log\"");
  AddProfileEntry(&profile, "XNDOS", "Half", "\"open");
  AddProfileEntry(&profile, "XNDOS", "Mixed", "'x\"");
  // An entry with an empty key is dropped, so XNDOS ends with four entries: Profile, Trace, Half
  // and Mixed.
  AddProfileEntry(&profile, "XNDOS", "", "no key");
  // EMPTY matches Empty without case, and the blank name is dropped; with the entry made before
  // any section also gone, two sections remain.
  AddProfileSection(&profile, " Empty ");
  AddProfileSection(&profile, "EMPTY");
  AddProfileSection(&profile, "  ");
  const Lookup kCases[] = {
      {"xndos", "profile", true, "1"},   {"XNDOS", "Trace", true, "C:\\dos.log"},
      {"XNDOS", "Half", true, "\"open"}, {"XNDOS", "Mixed", true, "'x\""},
      {"XNDOS", "top", false, ""},       {"", "top", false, ""},
  };
  ExpectLookups(profile, std::begin(kCases), std::end(kCases), "");
  ASSERT_EQ(profile.sections.size(), 2u);
  EXPECT_EQ(profile.sections[0].name, "XNDOS");
  EXPECT_EQ(profile.sections[0].entries.size(), 4u);
  EXPECT_EQ(profile.sections[1].name, "Empty");
}

TEST(ProfileFile, Numbers) {
  // Parsing skips leading spaces, takes an optional sign, stops at the first non-digit and keeps
  // the low 32 bits: -1 becomes 0xFFFFFFFF, and 4294967297, which is 2^32 + 1, becomes 1.
  const struct {
    const char* value;
    uint32_t number;
  } kCases[] = {
      {"256", 256}, {"  42abc", 42}, {"+7", 7},         {"-1", 0xFFFFFFFFu},
      {"abc", 0},   {"", 0},         {"4294967297", 1},  // wraps in 32 bits
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(ProfileNumber(c.value), c.number) << c.value;
  }
}

#if !defined(_WIN32)

// One text mixes CRLF and LF endings, a comment line, a key before any section, a repeated key, a
// line with no equals sign, a repeated section and a last line with no ending.
const char kText[] =
    "top=ignored\r\n"
    "; a comment\r\n"
    "[XNDOS]\r\n"
    "Profile = 1\r\n"
    "TraceFile=\"C:\\logs\\dos.log\"\r\n"
    "Details=\r\n"
    "note = a;b   \r\n"
    "profile=2\r\n"
    "no equals sign\r\n"
    "[ other ]\n"
    "Key='x'\n"
    "[xndos]\n"
    "Extra=3\n"
    "Details=9";

TEST(ProfileFile, LooksUpLikeWindows) {
  const Profile profile = ParseProfile(kText);
  const Lookup kCases[] = {
      {"XNDOS", "Profile", true, "1"},
      {"xndos", "PROFILE", true, "1"},  // names ignore case; first key wins
      {"XNDOS", "TraceFile", true, "C:\\logs\\dos.log"},
      {"XNDOS", "Details", true, ""},  // the first section's empty value
      {"XNDOS", "note", true, "a;b"},
      {"XNDOS", "Extra", true, "3"},  // a repeated section adds its keys
      {"other", "Key", true, "x"},
      {"XNDOS", "top", false, ""},
      {"XNDOS", "missing", false, ""},
      {"nowhere", "Profile", false, ""},
  };
  ExpectLookups(profile, std::begin(kCases), std::end(kCases), "");
  // The repeated [xndos] merges into the first section, so only XNDOS and other exist.
  ASSERT_EQ(profile.sections.size(), 2u);
  EXPECT_EQ(profile.sections[1].name, "other");
}

TEST(ProfileFile, LinesAreNeitherJoinedNorCut) {
  // A value of 100000 characters shows that a long line is kept whole.
  const std::string long_value(100000, 'v');
  const Profile profile = ParseProfile(
      "[S]\nk=a\n  indented=b\n# c=1\n"
      "semicolon=x ;y\n"
      "long=" +
      long_value +
      "\nafter=1\n"
      "[Keyless]\n[T]\nlast=end");
  // A line starting with # is a comment line, while a ; inside a value is kept.
  const Lookup kCases[] = {
      {"S", "k", true, "a"},
      {"S", "indented", true, "b"},  // no continuation of the line above
      {"S", "# c", false, ""},
      {"S", "semicolon", true, "x ;y"},  // no trailing comment
      {"S", "after", true, "1"},
      {"T", "last", true, "end"},  // the last line needs no line end
  };
  ExpectLookups(profile, std::begin(kCases), std::end(kCases), "");
  std::string value;
  ASSERT_TRUE(FindProfileValue(profile, "S", "long", &value));
  EXPECT_EQ(value, long_value);
  // [Keyless] is kept even though it has no keys, between S and T.
  ASSERT_EQ(profile.sections.size(), 3u);
  EXPECT_EQ(profile.sections[1].name, "Keyless") << "kept without keys";
}

// Where the parser reads otherwise than Windows (runtime/services/profile_file.h).
TEST(ProfileFile, DiffersFromWindowsOnlyAsDocumented) {
  // A section name longer than 49 characters is cut to its first 49, so the full 60-character name
  // misses and the cut name hits.
  const std::string long_name(60, 'n');
  const std::string cut_name = long_name.substr(0, 49);
  // In this parser a colon also separates key from value, taking whichever of : or = comes first.
  // Keys after an empty [] belong to no section. The three bytes before [S] do not stop the
  // section from being read. A zero byte ends the text, and the explicit length 13 keeps that zero
  // and what follows it in the string.
  const struct {
    std::string text;
    Lookup lookup;
  } kCases[] = {
      {"[S]\na:b=c\n", {"S", "a", true, "b=c"}},
      {"[S]\na:b=c\n", {"S", "a:b", false, ""}},
      {"[S]\nkey: value\n", {"S", "key", true, "value"}},
      {"[" + long_name + "]\nk=1\n", {long_name.c_str(), "k", false, ""}},
      {"[" + long_name + "]\nk=1\n", {cut_name.c_str(), "k", true, "1"}},
      {"[S]\n[]\nk=1\n", {"S", "k", false, ""}},
      {"[S]\n[]\nk=1\n", {"", "k", false, ""}},
      {"\xEF\xBB\xBF[S]\nk=1\n", {"S", "k", true, "1"}},
      {std::string("[S]\nk=1\0\nj=2\n", 13), {"S", "k", true, "1"}},
      {std::string("[S]\nk=1\0\nj=2\n", 13), {"S", "j", false, ""}},
  };
  for (const auto& c : kCases) {
    ExpectLookups(ParseProfile(c.text), &c.lookup, &c.lookup + 1, "[" + c.text + "] ");
  }
}

#endif  // !_WIN32

}  // namespace

}  // namespace q9dos
