/*
 * Shortens digit runs of 5 to 7 to their first 4 and leaves other characters and every other run
 * as they were.
 */
#include "tests/support/buffer_counts.h"

namespace q9dos {

std::string CapBufferCounts(const std::string& text) {
  std::string out;
  size_t run = 0;
  // Going one past the end flushes a run that ends the text: 16000000 stays whole, 123456 becomes
  // 1234.
  for (size_t i = 0; i <= text.size(); ++i) {
    const bool digit = i < text.size() && text[i] >= '0' && text[i] <= '9';
    if (digit) {
      ++run;
      continue;
    }
    const std::string digits = text.substr(i - run, run);
    out += run >= 5 && run <= 7 ? digits.substr(0, 4) : digits;
    if (i < text.size()) out.push_back(text[i]);
    run = 0;
  }
  return out;
}

}  // namespace q9dos
