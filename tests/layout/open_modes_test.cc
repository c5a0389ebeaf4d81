#include "layout/session/open_modes.h"

#include <gtest/gtest.h>

#include <string>

namespace q9dos {

namespace {

// What a sharing violation tells the user depends on what the failed open
// wanted: a reader that already shares can only wait, a reader that denies
// writing can share, and a writer needs the other program to share.
TEST(OpenModes, SharingViolationSaysWhichModeWorksBesideTheOtherProgram) {
  const struct {
    uint32_t mode;
    const char* hint;
  } kCases[] = {
      {0x40, "lets no one else read it; it must close the file, or open it shared"},
      {0x00, "lets no one else read it"},
      {0x20, "open mode 0x20 keeps others from writing; --read-only reads beside"},
      {0x10, "open mode 0x10 wants the file to itself; --read-only reads beside"},
      {0x42,
       "does not let others write it; it would have to open it shared (0x42 or 0x40)"},
      {0x41, "does not let others write it"},
      {0x12, "open mode 0x12 wants the file to itself; --shared writes beside"},
      {0x22, "open mode 0x22 keeps others from writing; --shared writes beside"},
      {0x32, "open mode 0x32 keeps others from reading; --shared writes beside"},
      {0x02, "open mode 0x02 keeps others from writing; --shared writes beside"},
  };
  for (const auto& c : kCases) {
    const std::string hint = SharingViolationHint(c.mode);
    EXPECT_EQ(hint.rfind("the file is open in another program", 0), 0u) << hint;
    EXPECT_NE(hint.find(c.hint), std::string::npos) << std::hex << c.mode << ": " << hint;
  }
}

TEST(OpenModes, TakesHexAnyValidModeAndDecimalOnlyAnExactMode) {
  EXPECT_EQ(ParseOpenMode("0x42"), 0x42u);
  EXPECT_EQ(ParseOpenMode("0X12"), 0x12u);
  EXPECT_EQ(ParseOpenMode("66"), 0x42u);
  EXPECT_EQ(ParseOpenMode("0"), 0u);
  EXPECT_EQ(ParseOpenMode("0x1040"), 0x1040u);
  for (const char* bad : {"42", "1040", "0x3", "0x60", "0xF0", "-1", "+66", " 66", "0x",
                          "x42", "4294967296", "0x-1", ""})
    EXPECT_ANY_THROW(ParseOpenMode(bad)) << bad;
}

}  // namespace

}  // namespace q9dos
