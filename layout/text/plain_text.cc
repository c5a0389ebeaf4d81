#include "layout/text/plain_text.h"

#include <cstring>

#include "layout/base/hex_text.h"
#include "runtime/records/field_types.h"

namespace q9dos {

namespace {

// The count of `bytes` without the spaces that end them.
size_t WithoutTrailingSpaces(const uint8_t* bytes, size_t count) {
  constexpr uint64_t kSpaces = 0x2020202020202020u;
  while (count >= 8) {
    uint64_t word;
    memcpy(&word, bytes + count - 8, 8);
    if (word != kSpaces) break;
    count -= 8;
  }
  while (count > 0 && bytes[count - 1] == ' ') --count;
  return count;
}

}  // namespace

// Eight bytes at a time: a byte below 0x20 borrows into its top bit when 0x20 is taken
// from it, and one above 0x7E has its top bit set, or gets it when 1 is added.
bool AllPrintable(const uint8_t* bytes, size_t count) {
  constexpr uint64_t kOnes = 0x0101010101010101u;
  constexpr uint64_t kTops = 0x8080808080808080u;
  size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    uint64_t word;
    memcpy(&word, bytes + i, 8);
    const uint64_t below = (word - 0x20 * kOnes) & ~word & kTops;
    const uint64_t above = ((word + kOnes) | word) & kTops;
    if ((below | above) != 0) return false;
  }
  for (; i < count; ++i)
    if (bytes[i] < 0x20 || bytes[i] > 0x7E) return false;
  return true;
}

bool PlainStringText(const DescriptorField& field, const uint8_t* bytes,
                     const uint8_t** text, size_t* length) {
  const uint32_t size = field.elem_size;
  if (size == 0 || (field.type != kTypeString && field.type != kTypeZString &&
                    field.type != kTypeLString))
    return false;
  const uint8_t* chars = bytes;
  size_t count = size;
  size_t tail = size;  // where the bytes that must be zero start
  if (field.type == kTypeString) {
    count = WithoutTrailingSpaces(bytes, size);
  } else if (field.type == kTypeZString) {
    const void* zero = memchr(bytes, 0, size);
    if (zero == nullptr) return false;
    count = tail = static_cast<size_t>(static_cast<const uint8_t*>(zero) - bytes);
  } else {  // an lstring: a count byte, then the characters
    count = bytes[0];
    if (count + 1 > size) return false;
    chars = bytes + 1;
    tail = count + 1;
  }
  for (size_t i = tail; i < size; ++i)
    if (bytes[i] != 0) return false;
  if (!AllPrintable(chars, count)) return false;
  if (count >= 4 && memcmp(chars, kHexPrefix, 4) == 0) return false;
  *text = chars;
  *length = count;
  return true;
}

}  // namespace q9dos
