// How well the guesser does on a realistic file (realistic_layout.h): the
// record length from the bytes, and at the true length each byte in a field
// of the right start, size and type family (integers of one size, texts of
// any kind, packed decimals, unpacked decimals, reals of one size and raw
// bytes are the families; filler counts as found when the fields guessed over
// it stay inside it), sampled values that export through the guessed layout
// as through the true one, the decimal places and the signedness of the
// fields found, and the bytes missed by what the true field holds.
#ifndef Q9_BENCH_GUESS_REALISTIC_SCORE_H_
#define Q9_BENCH_GUESS_REALISTIC_SCORE_H_

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "bench/guess/realistic_layout.h"
#include "layout/guess/field_guess.h"

namespace q9dos {

struct RealisticScore {
  uint64_t files = 0;
  uint64_t lengths_right = 0;
  uint64_t bytes = 0;  // record bytes, one record of each file
  uint64_t bytes_right = 0;
  uint64_t values = 0;  // sampled values of every field but filler
  uint64_t values_right = 0;
  uint64_t decimals = 0;  // packed and unpacked decimal elements found
  uint64_t places_right = 0;
  uint64_t signable = 0;  // integers of 2 and 4 bytes and packed decimals found
  uint64_t signs_right = 0;
  uint64_t crashes = 0;  // files on which guessing or its layout threw
  // (what the true field holds and its type, what was guessed) -> bytes.
  std::map<std::pair<std::string, std::string>, uint64_t> misses;

  void Add(const RealisticScore& other);
};

// Scores the guess of `fields` (made at the true record length) and of the
// record length `guessed_length` against `truth`.
RealisticScore ScoreRealistic(const RealisticFile& truth, uint32_t guessed_length,
                              const std::vector<GuessedField>& fields);

// The layout text of guessed fields, as the scorer reads them.
std::string GuessedFieldsText(const std::vector<GuessedField>& fields, uint32_t length);

// The figures and the `rows` largest misses, as q9guessbench prints them.
std::string RealisticReport(const RealisticScore& score, size_t rows);

}  // namespace q9dos

#endif  // Q9_BENCH_GUESS_REALISTIC_SCORE_H_
