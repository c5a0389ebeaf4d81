/*
 * Adds per-workload figures to a benchmark's counters. The constructor records the host calls,
 * allocations and held blocks at the start and resets the peak-memory mark. StartPasses takes the
 * call and allocation counts again so that setup is left out, and Report turns the differences
 * into counters after the loop.
 */
#include "bench/pass_meter.h"

#include <cstdio>
#include <cstring>

#include "runtime/testing/allocation_faults.h"
#include "runtime/testing/file_service_counter.h"

namespace q9dos {

namespace {

FileServiceCounter* g_counter = nullptr;

// Without a counter set, host calls read 0, so host_calls_rec reports 0.
uint64_t HostCalls() { return g_counter != nullptr ? g_counter->Total() : 0; }

// Linux keeps the peak resident size in VmHWM; writing 5 to clear_refs sets
// it back to the present size, so each benchmark sees its own peak.
void ResetPeakMemory() {
  if (FILE* f = fopen("/proc/self/clear_refs", "w")) {
    fputs("5", f);
    fclose(f);
  }
}

double PeakMemoryKiB() {
  double kib = 0;
  if (FILE* f = fopen("/proc/self/status", "r")) {
    char line[256];
    while (fgets(line, sizeof line, f) != nullptr) {
      // Reads the figure after "VmHWM:"; if the file cannot be opened, 0 is reported.
      if (strncmp(line, "VmHWM:", 6) == 0) kib = atof(line + 6);
    }
    fclose(f);
  }
  return kib;
}

// Zero items give 0 instead of a division by zero.
double PerItem(double amount, double items) { return items > 0 ? amount / items : 0; }

}  // namespace

void SetRunCounter(FileServiceCounter* counter) { g_counter = counter; }

PassMeter::PassMeter(benchmark::State& state)
    : state_(state),
      host_calls_(HostCalls()),
      allocations_(AllocationCount()),
      blocks_(OutstandingBlocks()) {
  ResetPeakMemory();
}

void PassMeter::StartPasses() {
  host_calls_ = HostCalls();
  allocations_ = AllocationCount();
}

void PassMeter::Report(uint64_t records, uint32_t record_len, uint64_t dos_calls) {
  const double passes = static_cast<double>(state_.iterations());
  // The records of one pass times the passes run, since iterations counts passes.
  const double all_records = static_cast<double>(records) * passes;
  state_.SetBytesProcessed(static_cast<int64_t>(all_records * record_len));
  state_.counters["records"] = static_cast<double>(records);
  state_.counters["host_calls_rec"] =
      PerItem(static_cast<double>(HostCalls() - host_calls_), all_records);
  state_.counters["allocs_per_call"] =
      PerItem(static_cast<double>(AllocationCount() - allocations_),
              static_cast<double>(dos_calls));
  state_.counters["driver_blocks"] = static_cast<double>(OutstandingBlocks() - blocks_);
  state_.counters["peak_rss_kib"] = PeakMemoryKiB();
}

}  // namespace q9dos
