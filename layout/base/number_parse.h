// Decimal text read as the nearest double or float, all of it or nothing.
// std::from_chars is exact only where the compiler keeps a double in
// double precision: on x87 (FLT_EVAL_METHOD 2, the 32-bit x86 targets) its
// fast path rounds twice and can miss the nearest value by one unit, so
// there the C library's strtod and strtof read the text.
#ifndef Q9_LAYOUT_BASE_NUMBER_PARSE_H_
#define Q9_LAYOUT_BASE_NUMBER_PARSE_H_

namespace q9dos {

bool ParseDoubleText(const char* begin, const char* end, double* value);
bool ParseFloatText(const char* begin, const char* end, float* value);

}  // namespace q9dos

#endif  // Q9_LAYOUT_BASE_NUMBER_PARSE_H_
