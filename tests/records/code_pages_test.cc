#include "runtime/records/code_pages.h"

#include <gtest/gtest.h>

#include <cctype>
#include <vector>

namespace q9dos {

TEST(CodePages, KnownCharactersAndFallbacks) {
  const struct {
    uint8_t oem, ansi;
  } kPairs[] = {{0x81, 0xFC}, {0x94, 0xF6}, {0x9C, 0xA3}, {0xE1, 0xDF},
                {0xFF, 0xA0}, {0x41, 0x41}, {0x00, 0x00}, {0x7F, 0x7F}};
  for (const auto& p : kPairs) {
    EXPECT_EQ(OemToAnsiByte(p.oem), p.ansi) << int{p.oem};
    EXPECT_EQ(AnsiToOemByte(p.ansi), p.oem) << int{p.ansi};
  }
  EXPECT_EQ(OemToAnsiByte(0xC9), '?');  // box drawing
  EXPECT_EQ(AnsiToOemByte(0xC0), 'A');  // A with grave: base letter
  EXPECT_EQ(AnsiToOemByte(0x8A), 'S');  // S with caron
  EXPECT_EQ(AnsiToOemByte(0x81), '?');  // undefined in code page 1252
}

TEST(CodePages, TablesConvertInPlace) {
  uint8_t text[] = {'a', 0x81, 0x94, 0};
  TableOemToAnsi(text, 3);
  EXPECT_EQ(text[1], 0xFC);
  EXPECT_EQ(text[2], 0xF6);
  TableAnsiToOem(text, 3);
  EXPECT_EQ(text[1], 0x81);
  EXPECT_EQ(text[2], 0x94);
  EXPECT_EQ(text[3], 0);
}

// Texts convert in groups of eight bytes where those are all ASCII: every
// length and every place of a byte above 0x7F around the group edges gives
// the bytes that converting one byte at a time gives.
TEST(CodePages, LongTextsConvertLikeByteByByte) {
  for (size_t length = 0; length <= 19; ++length) {
    for (size_t high = 0; high <= length; ++high) {  // high == length: none
      std::vector<uint8_t> text(length);
      for (size_t k = 0; k < length; ++k)
        text[k] = static_cast<uint8_t>(k == high ? 0x80 + k : 'a' + k);
      std::vector<uint8_t> oem = text, ansi = text;
      TableOemToAnsi(oem.data(), length);
      TableAnsiToOem(ansi.data(), length);
      for (size_t k = 0; k < length; ++k) {
        EXPECT_EQ(oem[k], OemToAnsiByte(text[k])) << length << " " << k;
        EXPECT_EQ(ansi[k], AnsiToOemByte(text[k])) << length << " " << k;
      }
    }
  }
}

// Where the system converts between 437 and 1252 itself (Windows), it agrees
// with the tables on every character that has a counterpart both ways.
TEST(CodePages, PlatformConversionAgreesWithTheTables) {
  if (!PlatformConvertsCp437Cp1252()) GTEST_SKIP() << "other code pages";
  int compared = 0;
  for (int b = 0; b < 256; ++b) {
    uint8_t oem = static_cast<uint8_t>(b);
    uint8_t ansi = OemToAnsiByte(oem);
    if (AnsiToOemByte(ansi) != oem) continue;  // no counterpart
    uint8_t to_ansi = oem;
    PlatformOemToAnsi(&to_ansi, 1);
    EXPECT_EQ(to_ansi, ansi) << "OEM byte " << b;
    uint8_t to_oem = ansi;
    PlatformAnsiToOem(&to_oem, 1);
    EXPECT_EQ(to_oem, oem) << "ANSI byte " << int{ansi};
    ++compared;
  }
  EXPECT_GT(compared, 128);
}

}  // namespace q9dos
