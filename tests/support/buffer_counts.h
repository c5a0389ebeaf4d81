// Fuzz inputs carry driver option texts; a FILEBUFFERS count of millions is
// a request the driver serves as asked, with gigabytes of buffer.
#ifndef Q9_TESTS_SUPPORT_BUFFER_COUNTS_H_
#define Q9_TESTS_SUPPORT_BUFFER_COUNTS_H_

#include <string>

namespace q9dos {

// Cuts runs of 5 to 7 digits to their first 4: 4 digits still size buffers
// beyond any record, and runs of 8 or more digits still reach counts too
// large to serve.
std::string CapBufferCounts(const std::string& text);

}  // namespace q9dos

#endif  // Q9_TESTS_SUPPORT_BUFFER_COUNTS_H_
