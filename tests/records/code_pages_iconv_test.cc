// The tables against the C library's own code page conversion. Only where
// that conversion exists (glibc's iconv on Linux).
#if !defined(_WIN32)

#include <gtest/gtest.h>
#include <iconv.h>

#include <cctype>

#include "runtime/records/code_pages.h"

namespace q9dos {

namespace {

// The byte that iconv makes of `in`, or -1 when the target lacks it.
int IconvByte(const char* to, const char* from, uint8_t in) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return -2;
  char in_buf[1] = {static_cast<char>(in)};
  char out_buf[8] = {};
  char* in_ptr = in_buf;
  char* out_ptr = out_buf;
  size_t in_left = 1, out_left = sizeof out_buf;
  size_t done = iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left);
  iconv_close(cd);
  if (done == static_cast<size_t>(-1) || out_left != sizeof out_buf - 1) {
    return -1;
  }
  return static_cast<uint8_t>(out_buf[0]);
}

bool IsFallback(uint8_t byte) { return byte == '?' || std::isalpha(byte); }

void CheckTable(const char* to, const char* from, uint8_t (*table)(uint8_t)) {
  int matched = 0;
  for (int b = 0; b < 256; ++b) {
    int want = IconvByte(to, from, static_cast<uint8_t>(b));
    ASSERT_NE(want, -2) << "iconv lacks " << from << " -> " << to;
    uint8_t got = table(static_cast<uint8_t>(b));
    if (want >= 0) {
      EXPECT_EQ(got, want) << from << " byte " << b;
      ++matched;
    } else {
      EXPECT_TRUE(IsFallback(got)) << from << " byte " << b << " -> " << got;
    }
  }
  EXPECT_GT(matched, 128);  // ASCII and the shared accented letters
}

TEST(CodePagesIconv, OemToAnsiAgreesWithIconv) {
  CheckTable("CP1252", "CP437", OemToAnsiByte);
}

TEST(CodePagesIconv, AnsiToOemAgreesWithIconv) {
  CheckTable("CP437", "CP1252", AnsiToOemByte);
}

}  // namespace

}  // namespace q9dos

#endif  // !defined(_WIN32)
