/*
 * Turns property values into the text answers the host reads. Numbers are printed into one
 * per-thread buffer, a flag becomes "1" or nothing, and text is handed back by pointer.
 */
#include "driver/props/answer.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace q9dos {

namespace {

// Room for "-2147483648" and its terminating zero.
constexpr size_t kNumberTextSize = 12;
// Because the buffer is thread_local, two threads never share it; within a thread, each number
// overwrites the last.
thread_local char number_text[kNumberTextSize];

void AnswerNumberText(PropertyAnswer* answer) {
  answer->text = number_text;
  answer->length = static_cast<uint32_t>(std::strlen(number_text));
}

}  // namespace

void AnswerUnsigned(uint32_t value, PropertyAnswer* answer) {
  std::snprintf(number_text, kNumberTextSize, "%lu", static_cast<unsigned long>(value));
  AnswerNumberText(answer);
}

void AnswerSigned(int32_t value, PropertyAnswer* answer) {
  std::snprintf(number_text, kNumberTextSize, "%ld", static_cast<long>(value));
  AnswerNumberText(answer);
}

void AnswerFlag(uint32_t value, PropertyAnswer* answer) {
  // Only the low byte counts: 0x100 answers nothing and 0x101 answers "1".
  if ((value & 0xFF) == 0) return;
  answer->text = "1";
  answer->length = 1;
}

void AnswerText(const char* text, PropertyAnswer* answer) {
  answer->text = text;
  if (text != nullptr) answer->length = static_cast<uint32_t>(std::strlen(text));
}

int32_t DecimalNumber(const char* text) {
  if (text == nullptr) return 0;
  // strtoll saturates where atoi's result would be undefined.
  const long long value = std::strtoll(text, nullptr, 10);
  // strtoll's own limits lie beyond 32 bits, so "3000000000" reaches this point and becomes
  // INT32_MAX.
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

}  // namespace q9dos
