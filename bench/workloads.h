// Registration of the benchmarks. Every benchmark is named
// "<workload>/<variant>/<record length>", with the workloads
//   seq     read every record from the first to the last
//   back    read every record from the last to the first
//   rand    read kRandomReads records at positions of a seeded generator
//   append  write every record to the end of an emptied file
//   update  read every record and write it back in place
//   frame   one DOS call per iteration on an open file
// Baseline variants (raw, stdio, stdio64k, pread, pwrite) do the same work on
// the same file with plain system and C library calls; driver variants
// ("dos_...") go through the loaded driver's DOS entry point via the host API.
#ifndef Q9_BENCH_WORKLOADS_H_
#define Q9_BENCH_WORKLOADS_H_

#include <cstdint>
#include <vector>

#include "runtime/api/driver_library.h"

namespace q9dos {

constexpr uint64_t kRandomReads = 200000;
constexpr uint32_t kRandomSeed = 20261212;

// The 0-based record numbers of the random reads over `records` records;
// the same for every variant.
const std::vector<uint64_t>& RandomRecordNumbers(uint64_t records);

void RegisterBaselines(uint32_t record_len);
// Only the sequential read's raw and stdio baselines.
void RegisterSequentialBaselines(uint32_t record_len);
void RegisterDriverWorkloads(const DriverLibrary& driver, uint32_t record_len);
// The sequential read of 150-byte records without fields, with the customer
// record's fields, and with those fields in the OEM character set.
void RegisterRecordLayoutWorkloads(const DriverLibrary& driver);
void RegisterFrameCost(const DriverLibrary& driver);

}  // namespace q9dos

#endif  // Q9_BENCH_WORKLOADS_H_
