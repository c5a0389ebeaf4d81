/*
 * Converts raw bytes to and from lower-case hexadecimal text, with or without the "hex:" prefix;
 * ParseHexValue reads back what HexValue writes and also accepts upper-case digits.
 */
#include "layout/base/hex_text.h"

#include <cstring>

namespace q9dos {

namespace {

constexpr char kDigits[] = "0123456789abcdef";

// The value of one hexadecimal digit in either case, or -1 for any other character, which
// ParseHexValue turns into its error.
int Nibble(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string HexDigits(const uint8_t* bytes, size_t count, char separator) {
  std::string out;
  out.reserve(count * 3);
  for (size_t i = 0; i < count; ++i) {
    if (separator != 0 && i > 0) out += separator;
    out += kDigits[bytes[i] >> 4];
    out += kDigits[bytes[i] & 0x0F];
  }
  return out;
}

std::string HexValue(const uint8_t* bytes, size_t count) {
  return kHexPrefix + HexDigits(bytes, count);
}

bool IsHexValue(const std::string& text) {
  return text.compare(0, strlen(kHexPrefix), kHexPrefix) == 0;
}

std::string ParseHexValue(const std::string& text, size_t count, uint8_t* out) {
  // Assumes the text begins with the prefix, as IsHexValue checks; a 2-byte field needs exactly 4
  // digits, so "hex:0a1" is refused before any byte is written.
  const size_t digits = text.size() - strlen(kHexPrefix);
  if (digits != 2 * count)
    return "hex value of " + std::to_string(digits) + " digits for a " +
           std::to_string(count) + "-byte field (needs " + std::to_string(2 * count) +
           ")";
  const char* at = text.c_str() + strlen(kHexPrefix);
  for (size_t i = 0; i < count; ++i) {
    int high = Nibble(at[2 * i]), low = Nibble(at[2 * i + 1]);
    if (high < 0 || low < 0) return "hex value with a character that is no hex digit";
    out[i] = static_cast<uint8_t>(high << 4 | low);
  }
  return "";
}

}  // namespace q9dos
