/*
 * Feeds byte inputs through an InputCheck, which returns an empty string for a pass and a message
 * for a failure. ReplayStoredInputs reads each file of the target's folder under the source tree
 * whole, as raw bytes, and expects the check to pass on it. ReplayRandomInputs builds inputs from
 * a Mersenne Twister whose seed comes from RELIABILITY_SEED or a fixed default.
 */
#include "tests/support/corpus_replay.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

namespace q9dos {

void ReplayStoredInputs(const char* target, const InputCheck& check) {
  const std::filesystem::path folder =
      std::filesystem::path(Q9_SOURCE_DIR) / "fuzz" / "corpus" / target;
  int replayed = 0;
  // A missing folder replays nothing, and the closing expectation then turns that into a failure
  // rather than a silent pass.
  if (std::filesystem::is_directory(folder)) {
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      std::ifstream in(entry.path(), std::ios::binary);
      const std::vector<uint8_t> input(std::istreambuf_iterator<char>(in), {});
      EXPECT_EQ(check(input.data(), input.size()), "")
          << target << "/" << entry.path().filename().string();
      ++replayed;
    }
  }
  std::printf("replayed %d stored %s inputs\n", replayed, target);
  EXPECT_GT(replayed, 0) << "no stored inputs in " << folder.string();
}

void ReplayRandomInputs(const char* target, const InputCheck& check, int count,
                        size_t min_length) {
  const char* given = std::getenv("RELIABILITY_SEED");
  // strtoul gives 0 for text that is not a number, so such a setting seeds with 0, not with the
  // default.
  const uint32_t seed = given != nullptr
                            ? static_cast<uint32_t>(std::strtoul(given, nullptr, 10))
                            : 20261212u;
  std::printf("%s seed %u\n", target, seed);
  std::mt19937 random(seed);
  int failures = 0;
  // The loop stops after five failing inputs, so that one broken case cannot flood the log.
  for (int n = 0; n < count && failures < 5; ++n) {
    // With the default min_length of 1, lengths run from 1 to 120 bytes.
    std::vector<uint8_t> input(min_length + random() % 120);
    for (uint8_t& b : input) b = static_cast<uint8_t>(random());
    const std::string failure = check(input.data(), input.size());
    if (!failure.empty()) {
      ++failures;
      ADD_FAILURE() << target << " input of " << input.size() << " bytes, number " << n
                    << ": " << failure;
    }
  }
}

}  // namespace q9dos
