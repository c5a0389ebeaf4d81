/*
 * Both readers share one template that succeeds only when the whole range is consumed, choosing
 * from_chars or a strto function at compile time.
 */
#include "layout/base/number_parse.h"

#include <cfloat>
#include <charconv>
#include <cstdlib>
#include <string>
#include <system_error>

namespace q9dos {

namespace {

#if FLT_EVAL_METHOD == 0
constexpr bool kExactFromChars = true;
#else
constexpr bool kExactFromChars = false;
#endif

template <typename Number, typename Strto>
bool Parse(const char* begin, const char* end, Number* value, Strto strto) {
  if (kExactFromChars) {
    const std::from_chars_result read = std::from_chars(begin, end, *value);
    return read.ec == std::errc() && read.ptr == end;
  }
  // strtod and strtof need a NUL-terminated string, so the range is copied; an empty copy is
  // refused because no character would be read.
  const std::string text(begin, end);
  if (text.empty()) return false;
  char* stop = nullptr;
  *value = strto(text.c_str(), &stop);
  return stop == text.c_str() + text.size();
}

}  // namespace

bool ParseDoubleText(const char* begin, const char* end, double* value) {
  return Parse(begin, end, value,
               [](const char* t, char** e) { return std::strtod(t, e); });
}

bool ParseFloatText(const char* begin, const char* end, float* value) {
  return Parse(begin, end, value,
               [](const char* t, char** e) { return std::strtof(t, e); });
}

}  // namespace q9dos
