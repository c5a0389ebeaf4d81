// The figures every workload reports besides its time, as benchmark
// counters (all per the whole run of the benchmark, not per pass):
//   records          records one pass moves
//   host_calls_rec   __Os* file-service calls per record, in the passes
//   allocs_per_call  host allocations (Qor$Alloc and kin) per DOS call, in
//                    the passes (opening the file is not counted)
//   driver_blocks    host memory blocks held at the end of the passes
//                    (the open file's), against the start
//   peak_rss_kib     the process's peak resident memory while it ran
// Time per record and MB/s follow from the time per pass (bytes_per_second
// is set from the bytes one pass moves).
#ifndef Q9_BENCH_PASS_METER_H_
#define Q9_BENCH_PASS_METER_H_

#include <benchmark/benchmark.h>

#include <cstdint>

namespace q9dos {

class FileServiceCounter;

// The counter that every host file-service call of the run goes through.
void SetRunCounter(FileServiceCounter* counter);

class PassMeter {
 public:
  // Starts measuring memory; call before the file is opened.
  explicit PassMeter(benchmark::State& state);
  // Starts counting host calls and allocations; call right before the loop.
  void StartPasses();
  // Reports the counters for a loop whose passes each moved `records`
  // records of `record_len` bytes and made `dos_calls` calls of DOS in all.
  void Report(uint64_t records, uint32_t record_len, uint64_t dos_calls);

 private:
  benchmark::State& state_;
  uint64_t host_calls_;
  uint64_t allocations_;
  int64_t blocks_;
};

}  // namespace q9dos

#endif  // Q9_BENCH_PASS_METER_H_
