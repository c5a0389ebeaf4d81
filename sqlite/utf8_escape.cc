/*
 * Turns a byte string into valid UTF-8 for error messages. It walks the text, keeps each run of
 * bytes that decodes as one well-formed character, and writes every other byte as \xHH. It steps
 * one byte at a time past a refused byte, so decoding picks up again at the very next byte.
 */
#include "sqlite/utf8_escape.h"

#include <cstdint>
#include <cstdio>

namespace q9dos {

namespace {

// The length of the well-formed character at text[at], or 0: no overlong
// forms, no surrogates, nothing above U+10FFFF.
size_t CharacterLength(const std::string& text, size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) return 1;
  size_t length;
  uint32_t code;
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    code = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    code = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    code = lead & 0x07;
  } else {
    return 0;
  }
  // A character cut off by the end of the text is refused, so each of its bytes is escaped.
  if (at + length > text.size()) return 0;
  for (size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(text[at + k]);
    if ((next & 0xC0) != 0x80) return 0;
    code = code << 6 | (next & 0x3F);
  }
  // Indexed by length, this is the smallest code point that needs that many bytes. For example, C0
  // 80 decodes to 0, and 0 < 0x80, so that overlong form is refused.
  static const uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
    return 0;
  return length;
}

}  // namespace

std::string EscapeNonUtf8(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    const size_t length = CharacterLength(text, at);
    if (length > 0) {
      out.append(text, at, length);
      at += length;
    } else {
      char escaped[8];
      // A continuation byte left over from a refused lead also fails here, so C0 80 comes out as
      // \xC0\x80.
      snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(text[at]));
      out += escaped;
      ++at;
    }
  }
  return out;
}

}  // namespace q9dos
