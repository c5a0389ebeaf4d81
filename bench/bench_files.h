// The files the benchmarks work on: one folder made for the run, and one data
// file of whole records per record length, written once and read once more so
// that the page cache holds it before any workload runs.
//
// Size: Q9_BENCH_MB (megabytes, fractions allowed; default 100) sets the size
// of every data file; Q9_BENCH_DIR the folder in which the run's own folder
// is made (default $TMPDIR, else /tmp).
#ifndef Q9_BENCH_BENCH_FILES_H_
#define Q9_BENCH_BENCH_FILES_H_

#include <cstdint>
#include <string>

namespace q9dos {

struct DataFile {
  std::string path;
  uint32_t record_len = 0;
  uint64_t records = 0;
  uint64_t bytes = 0;  // records * record_len
};

// Makes the run's folder; returns false (with the reason in *why) when the
// folder cannot be made.
bool MakeBenchFolder(std::string* why);
// Removes the run's folder and everything in it.
void RemoveBenchFolder();
// A path in the run's folder.
std::string BenchPath(const std::string& name);

// The configured size of a data file in bytes.
uint64_t BenchFileBytes();

// The read-only data file of `record_len`-byte records, made on first use.
// Record i holds bytes that FillRecord(…, i) gives. An empty path means the
// file could not be written.
const DataFile& SharedDataFile(uint32_t record_len);

// Fills `record` with the bytes of record `index`.
void FillRecord(uint8_t* record, uint32_t record_len, uint64_t index);

}  // namespace q9dos

#endif  // Q9_BENCH_BENCH_FILES_H_
