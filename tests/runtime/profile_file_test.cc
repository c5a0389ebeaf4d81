/*
 * Parses one fixed profile text and checks lookups in it. Section and key names ignore case, the
 * first of duplicate keys wins, quotes are removed, trailing blanks are trimmed, keys before any
 * section and lines without '=' are ignored, and a repeated section adds its keys to the first. It
 * also checks how values read as numbers.
 */
#include "runtime/profile_file.h"

#include <gtest/gtest.h>

namespace {

// The text mixes CRLF and LF line ends, and its last line has no line end.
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
  const struct {
    const char* section;
    const char* key;
    bool found;
    const char* value;
  } kCases[] = {
      {"XNDOS", "Profile", true, "1"},
      {"xndos", "PROFILE", true, "1"},  // names ignore case; first key wins
      {"XNDOS", "TraceFile", true, "C:\\logs\\dos.log"},
      {"XNDOS", "Details", true, ""},   // the first section's empty value
      {"XNDOS", "note", true, "a;b"},
      {"XNDOS", "Extra", true, "3"},    // a repeated section adds its keys
      {"other", "Key", true, "x"},
      {"XNDOS", "top", false, ""},
      {"XNDOS", "missing", false, ""},
      {"nowhere", "Profile", false, ""},
  };
  for (const auto& c : kCases) {
    std::string value;
    EXPECT_EQ(FindProfileValue(profile, c.section, c.key, &value), c.found)
        << c.section << "/" << c.key;
    if (c.found) {
      EXPECT_EQ(value, c.value) << c.section << "/" << c.key;
    }
  }
  // The repeated [xndos] is merged into the first section, so only two sections remain.
  ASSERT_EQ(profile.sections.size(), 2u);
  EXPECT_EQ(profile.sections[1].name, "other");
}

TEST(ProfileFile, Numbers) {
  const struct {
    const char* value;
    uint32_t number;
  } kCases[] = {
      {"256", 256},  {"  42abc", 42}, {"+7", 7},
      {"-1", 0xFFFFFFFFu}, {"abc", 0}, {"", 0},
      {"4294967297", 1},  // wraps in 32 bits
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(ProfileNumber(c.value), c.number) << c.value;
  }
}

}  // namespace
