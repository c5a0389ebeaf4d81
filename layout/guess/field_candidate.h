// One way to read the bytes at a record offset: a field of a type and
// size, how sure the guesser is, and what the bytes cannot tell.
#ifndef Q9_LAYOUT_GUESS_FIELD_CANDIDATE_H_
#define Q9_LAYOUT_GUESS_FIELD_CANDIDATE_H_

#include <cstdint>
#include <string>

namespace q9dos {

struct FieldCandidate {
  std::string kind;  // name prefix: TEXT, AMOUNT, ...
  std::string type;  // as a layout writes it; empty with size 0: nothing fits
  uint32_t size = 0;
  double confidence = 0;
  std::string note;
};

}  // namespace q9dos

#endif  // Q9_LAYOUT_GUESS_FIELD_CANDIDATE_H_
