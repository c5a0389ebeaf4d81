// Replays the stored inputs of a fuzz target (fuzz/corpus/TARGET) through
// its check, and a seeded sample of random inputs (the seed is printed;
// RELIABILITY_SEED repeats a run).
#ifndef Q9_TESTS_SUPPORT_CORPUS_REPLAY_H_
#define Q9_TESTS_SUPPORT_CORPUS_REPLAY_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace q9dos {

using InputCheck = std::function<std::string(const uint8_t*, size_t)>;

// Each failing input is a test failure naming it. Random inputs are
// `min_length` to `min_length` + 119 bytes long.
void ReplayStoredInputs(const char* target, const InputCheck& check);
void ReplayRandomInputs(const char* target, const InputCheck& check, int count,
                        size_t min_length = 1);

}  // namespace q9dos

#endif  // Q9_TESTS_SUPPORT_CORPUS_REPLAY_H_
