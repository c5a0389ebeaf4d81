/*
 * Copies driver text into a zero-terminated block from Qor$Alloc, and uppercases a zero-terminated
 * text in place.
 */
#include "runtime/services/texts.h"

#include <cstring>

namespace q9dos {

extern "C" {

char* drv_MakeCSTRING(const char* text, int32_t length) {
  if (text == nullptr) return nullptr;
  size_t count = 0;
  if (length == kTextZeroTerminated) {
    count = std::strlen(text);
  } else if (length == kTextLengthPrefixed) {
    // The count is the first byte, read unsigned so at most 255, and the copy starts after it.
    count = static_cast<unsigned char>(text[0]);
    ++text;
  } else if (length >= 0) {
    count = static_cast<size_t>(length);
  } else {
    return nullptr;
  }
  // One byte more than the count holds the terminating zero.
  char* copy = static_cast<char*>(Qor$Alloc(count + 1));
  if (copy == nullptr) return nullptr;
  std::memcpy(copy, text, count);
  copy[count] = '\0';
  return copy;
}

char* drv_Strup(char* text) {
  if (text == nullptr) return nullptr;
  for (char* c = text; *c != '\0'; ++c) {
    // Only ASCII a to z change; every other byte stays.
    if (*c >= 'a' && *c <= 'z') *c = static_cast<char>(*c - 'a' + 'A');
  }
  return text;
}

}  // extern "C"

}  // namespace q9dos
