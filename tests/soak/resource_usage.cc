/*
 * Keeps the per-half peaks of resource samples and judges whether the later peaks stayed near the
 * earlier ones.
 */
#include <algorithm>

#include "tests/soak/resource_usage.h"

namespace q9dos {

void UsageTrend::Add(double fraction, const ResourceUsage& usage) {
  // A fraction of exactly 0.5 counts as late; samples below 0.1 are dropped, as the header
  // explains.
  if (fraction < 0.1) return;
  const bool early = fraction < 0.5;
  ResourceUsage& peak = early ? early_ : late_;
  peak.memory_kb = std::max(peak.memory_kb, usage.memory_kb);
  peak.handles = std::max(peak.handles, usage.handles);
  ++(early ? early_samples_ : late_samples_);
}

bool StayedFlat(uint64_t memory_early_kb, uint64_t memory_late_kb, int handles_early,
                int handles_late) {
  // Example: an early peak of 20000 KB allows up to 20000 + 2000 + 2048 = 24048 KB later, and 10
  // handles allow 12.
  return memory_late_kb <= memory_early_kb + memory_early_kb / 10 + 2048 &&
         handles_late <= handles_early + 2;
}

}  // namespace q9dos
