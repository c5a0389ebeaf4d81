// The answer of a property query and the forms it takes. Number answers are
// formatted into the calling thread's NumberText, which holds only the last
// number formatted: the dispatcher hands an answer to the host before the
// thread formats the next one.
#ifndef Q9_DRIVER_PROPS_ANSWER_H_
#define Q9_DRIVER_PROPS_ANSWER_H_

#include <cstdint>

namespace q9dos {

// Text and length; both 0 (empty) until a property answers.
struct PropertyAnswer {
  const char* text = nullptr;
  uint32_t length = 0;
};

// Decimal text of `value` in NumberText.
void AnswerUnsigned(uint32_t value, PropertyAnswer* answer);
void AnswerSigned(int32_t value, PropertyAnswer* answer);
// "1" when the low 8 bits of `value` are not 0; otherwise the answer stays
// as it is (empty): a flag never answers "0".
void AnswerFlag(uint32_t value, PropertyAnswer* answer);
// `text` itself, not copied, with its strlen; a null text leaves length 0.
void AnswerText(const char* text, PropertyAnswer* answer);

// The leading decimal number of `text`, as the C library's atoi reads it
// (blanks, an optional sign, digits; 0 when none), except that a number
// beyond the 32-bit range counts as the nearest 32-bit value instead of
// being undefined. A null text is 0.
int32_t DecimalNumber(const char* text);

}  // namespace q9dos

#endif  // Q9_DRIVER_PROPS_ANSWER_H_
