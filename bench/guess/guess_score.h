// How well the guesser finds a generated layout again: the record length,
// the fields (each byte of the record in a field of the right type and
// boundaries) and the values that export would give through the guessed
// layout, with the bytes it missed by true and guessed type.
#ifndef Q9_BENCH_GUESS_GUESS_SCORE_H_
#define Q9_BENCH_GUESS_GUESS_SCORE_H_

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "bench/guess/random_layout.h"

namespace q9dos {

struct GuessScore {
  uint64_t files = 0;
  uint64_t lengths_right = 0;
  uint64_t bytes = 0;  // record bytes, one record of each file
  uint64_t bytes_right = 0;
  uint64_t values = 0;  // of the fields whose type and boundaries were found
  uint64_t values_right = 0;
  // Bytes missed: (true type, guessed type) -> bytes; a guessed type of the
  // right kind whose boundaries are wrong carries " (boundary)".
  std::map<std::pair<std::string, std::string>, uint64_t> misses;
  // The last file's guess: its record length and layout.
  uint32_t guessed_length = 0;
  std::string guessed_layout;

  void Add(const GuessScore& other);
  double LengthShare() const;
  double ByteShare() const;
  double ValueShare() const;
};

// Scores one file of records of `truth`: its record length guessed from
// the bytes, its fields guessed at the true length, as `q9dos guess
// --record-length` would.
GuessScore ScoreGuess(const RandomLayout& truth, const std::vector<uint8_t>& file);

// The `rows` largest misses, a line each: "packed-decimal -> string  1234 bytes (1.2%)".
std::string MissTable(const GuessScore& score, size_t rows);

}  // namespace q9dos

#endif  // Q9_BENCH_GUESS_GUESS_SCORE_H_
