/*
 * Tests drv_MakeCSTRING, which returns a newly allocated zero-terminated copy of text that is
 * freed with Qor$Free, and drv_Strup, which upper-cases text in place. The length argument is
 * either a byte count or one of the values that select zero-terminated or length-prefixed text; a
 * negative count or null text yields null. TakeCopy reads and frees each copy in one step.
 */
#include "runtime/services/texts.h"

#include <gtest/gtest.h>

#include <string>

#include "runtime/testing/allocation_faults.h"

namespace q9dos {

namespace {

std::string TakeCopy(char* copy) {
  std::string text = copy == nullptr ? "<null>" : copy;
  Qor$Free(copy);
  return text;
}

TEST(MakeCString, LengthConventions) {
  // The prefix byte 3 takes abc and ignores the rest.
  const char prefixed[] =
      "\x03"
      "abcdef";
  const char long_prefix[] =
      "\xC8"
      "0123456789012345678901234567890123456789012345678901234567890"
      "1234567890123456789012345678901234567890123456789012345678901234567"
      "8901234567890123456789012345678901234567890123456789012345678901234"
      "56789";
  const struct {
    const char* text;
    int32_t length;
    std::string expected;
  } kCases[] = {
      {"hello", kTextZeroTerminated, "hello"},
      {"hello", 3, "hel"},
      {"hello", 0, ""},
      {prefixed, kTextLengthPrefixed, "abc"},
      // a first byte of 200 is a length of 200, not a negative one
      {long_prefix, kTextLengthPrefixed, std::string(long_prefix + 1, 200)},
      {"hello", -3, "<null>"},
      {nullptr, 5, "<null>"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(TakeCopy(drv_MakeCSTRING(c.text, c.length)), c.expected) << c.length;
  }
}

TEST(MakeCString, KeepsBytesAfterAnEmbeddedZero) {
  char* copy = drv_MakeCSTRING("ab\0cd", 5);
  ASSERT_NE(copy, nullptr);
  // Six bytes are compared so that the zero added after the five copied bytes is checked too.
  EXPECT_EQ(std::string(copy, 6), std::string("ab\0cd\0", 6));
  Qor$Free(copy);
}

TEST(MakeCString, NullWhenMemoryFails) {
  const int64_t outstanding = OutstandingBlocks();
  // When the first allocation fails, the copy returns null, and the unchanged block count shows
  // nothing leaked.
  FailAllocation(/*nth=*/1, /*persist=*/false);
  EXPECT_EQ(drv_MakeCSTRING("text", kTextZeroTerminated), nullptr);
  ClearAllocationFault();
  EXPECT_EQ(OutstandingBlocks(), outstanding);
}

TEST(Strup, UpperCasesAsciiLettersInPlace) {
  // Only ASCII letters change; the digit, the punctuation and the non-ASCII byte stay as they are.
  char text[] = "allowDetails=1 \xE4x";
  EXPECT_EQ(drv_Strup(text), text);
  EXPECT_STREQ(text, "ALLOWDETAILS=1 \xE4X");
  EXPECT_EQ(drv_Strup(nullptr), nullptr);
}

}  // namespace

}  // namespace q9dos
