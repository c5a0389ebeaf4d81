#include "layout/guess/record_length_guess.h"

#include <algorithm>
#include <vector>

namespace q9dos {

namespace {

constexpr uint32_t kMaxLength = 4096;
constexpr size_t kMaxScored = 96 * 1024;  // bytes compared per candidate
constexpr size_t kMinRecords = 3;

// How far the best score must rise above the typical one, as a share of
// the room above it, to mean structure: records that are mostly blank
// agree almost everywhere, yet their few lively columns still stand out.
constexpr double kMinContrast = 0.3;
constexpr double kMinDividingContrast = 0.1;

}  // namespace

RecordLengthGuess GuessRecordLength(const uint8_t* sample, size_t count,
                                    uint64_t file_size) {
  RecordLengthGuess guess;
  const size_t scored_bytes = std::min(count, kMaxScored);
  const uint32_t longest =
      static_cast<uint32_t>(std::min<size_t>(kMaxLength, scored_bytes / kMinRecords));
  if (longest < 2) return guess;
  std::vector<double> score(longest + 1, 0.0);
  for (uint32_t length = 1; length <= longest; ++length) {
    size_t same = 0;
    const size_t pairs = scored_bytes - length;
    for (size_t i = 0; i < pairs; ++i) same += sample[i] == sample[i + length];
    score[length] = static_cast<double>(same) / static_cast<double>(pairs);
  }
  std::vector<double> sorted(score.begin() + 1, score.end());
  std::sort(sorted.begin(), sorted.end());
  const double typical = sorted[sorted.size() / 2];
  const double best = sorted.back();
  if (best - typical < 1e-3) return guess;
  // The smallest length within a tenth of the best's rise that divides the
  // file size; without one, the smallest length within that reach.
  const double bar = best - 0.1 * (best - typical);
  uint32_t chosen = 0, dividing = 0;
  for (uint32_t length = 2; length <= longest && dividing == 0; ++length) {
    if (score[length] < bar) continue;
    if (chosen == 0) chosen = length;
    if (file_size % length == 0) dividing = length;
  }
  if (dividing != 0) chosen = dividing;
  // Short records of lively values agree little even at their own length:
  // a length that makes whole records needs less contrast.
  const double contrast = (score[chosen] - typical) / (1.0 - typical);
  if (chosen == 0 || contrast < (dividing != 0 ? kMinDividingContrast : kMinContrast))
    return guess;
  guess.length = chosen;
  const double fits = file_size % chosen == 0 ? 1.0 : 0.8;
  guess.confidence =
      std::min(1.0, (score[chosen] - typical) / (1.0 - typical + 1e-9) * 2) * fits;
  return guess;
}

}  // namespace q9dos
