// What the crash points check once the "process" is gone: what a program
// that opens the file afterwards reads, and what a power cut may leave.
#ifndef Q9_TESTS_RELIABILITY_CRASH_CHECKS_H_
#define Q9_TESTS_RELIABILITY_CRASH_CHECKS_H_

#include <cstdint>
#include <random>
#include <string>

#include "runtime/testing/memory_files.h"
#include "tests/reliability/file_history.h"
#include "tests/reliability/model.h"

namespace q9dos {

// Puts `bytes` into the scenario's file in `files` and reads it as a program
// would through DOS: opened for reading, its length by OP_BYTES, its
// records by OP_NEXT from the start. "" when the program reads exactly
// `bytes`; otherwise what it read wrong.
std::string ProgramReads(MemoryFiles& files, const std::string& bytes,
                         uint32_t record_len);

// Power-cut images of a file that started as `initial` and went through
// `history`: the image at the last successful commit plus a prefix, drawn
// from `random`, of the later changes, the last one of them possibly torn.
// Each of `samples` images must be one that `committed` allows, and a
// program must read it as it is. Returns the first failure, or "".
std::string CheckPowerCuts(MemoryFiles& files, const std::string& initial,
                           const FileHistory& history, const FileImage& committed,
                           uint32_t record_len, std::mt19937& random, int samples);

}  // namespace q9dos

#endif  // Q9_TESTS_RELIABILITY_CRASH_CHECKS_H_
