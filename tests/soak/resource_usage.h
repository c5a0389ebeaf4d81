// What this process holds now, sampled through the soak to show that
// nothing grows: its resident memory and its open handles (descriptors on
// POSIX).
#ifndef Q9_TESTS_SOAK_RESOURCE_USAGE_H_
#define Q9_TESTS_SOAK_RESOURCE_USAGE_H_

#include <cstdint>

namespace q9dos {

struct ResourceUsage {
  uint64_t memory_kb = 0;
  int handles = 0;
};

ResourceUsage CurrentResourceUsage();

// The peaks of samples taken through a run, in its first and its second
// half. Samples of the first tenth are left out: that is where the
// allocator, the driver's buffers and the C++ runtime settle.
class UsageTrend {
 public:
  // A sample taken `fraction` (0 to 1) through the run.
  void Add(double fraction, const ResourceUsage& usage);
  const ResourceUsage& early() const { return early_; }
  const ResourceUsage& late() const { return late_; }
  int early_samples() const { return early_samples_; }
  int late_samples() const { return late_samples_; }

 private:
  ResourceUsage early_, late_;
  int early_samples_ = 0, late_samples_ = 0;
};

// Whether the second half stayed at the first half's peaks: memory within
// a tenth and 2 MiB more, handles within 2 more.
bool StayedFlat(uint64_t memory_early_kb, uint64_t memory_late_kb, int handles_early,
                int handles_late);

}  // namespace q9dos

#endif  // Q9_TESTS_SOAK_RESOURCE_USAGE_H_
