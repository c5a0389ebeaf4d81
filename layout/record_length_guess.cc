#include "layout/record_length_guess.h"

#include <algorithm>
#include <vector>

namespace {

constexpr uint32_t kMaxLength = 4096;
constexpr size_t kMaxScored = 96 * 1024;  // bytes compared per candidate
constexpr size_t kMinRecords = 3;

// How far the best score must rise above the typical one, as a share of
// the room above it, to mean structure: records that are mostly blank
// agree almost everywhere, yet their few lively columns still stand out.
constexpr double kMinContrast = 0.3;

}  // namespace

RecordLengthGuess GuessRecordLength(const uint8_t* sample, size_t count, uint64_t file_size) {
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
  if (best - typical < 1e-3 || (best - typical) / (1.0 - typical) < kMinContrast) return guess;
  // The smallest length within a tenth of the best's rise, preferring one
  // that divides the file size.
  const double bar = best - 0.1 * (best - typical);
  uint32_t chosen = 0;
  for (uint32_t length = 2; length <= longest && chosen == 0; ++length)
    if (score[length] >= bar) chosen = length;
  if (chosen == 0) return guess;
  if (file_size % chosen != 0) {
    for (uint32_t multiple = chosen * 2; multiple <= longest; multiple += chosen)
      if (file_size % multiple == 0 && score[multiple] >= bar) {
        chosen = multiple;
        break;
      }
  }
  guess.length = chosen;
  const double fits = file_size % chosen == 0 ? 1.0 : 0.8;
  guess.confidence = std::min(1.0, (score[chosen] - typical) / (1.0 - typical + 1e-9) * 2) * fits;
  return guess;
}
