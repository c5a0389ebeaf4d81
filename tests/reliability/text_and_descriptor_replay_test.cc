// The checks of the field_table and texts fuzz targets, on a seeded random
// sample (the seed is printed; RELIABILITY_SEED repeats a run) and on every
// input stored in fuzz/corpus/field_table and fuzz/corpus/texts.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <vector>

#include "tests/reliability/field_table_check.h"
#include "tests/reliability/texts_check.h"

namespace {

using Check = std::function<std::string(const uint8_t*, size_t)>;

uint32_t Seed() {
  const char* given = std::getenv("RELIABILITY_SEED");
  return given != nullptr
             ? static_cast<uint32_t>(std::strtoul(given, nullptr, 10))
             : 20261212u;
}

void ReplayCorpus(const char* target, const Check& check) {
  const std::filesystem::path folder =
      std::filesystem::path(Q9_SOURCE_DIR) / "fuzz" / "corpus" / target;
  int replayed = 0;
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

void ReplayRandom(const char* target, const Check& check) {
  const uint32_t seed = Seed();
  std::printf("%s seed %u\n", target, seed);
  std::mt19937 random(seed);
  int failures = 0;
  for (int n = 0; n < 400 && failures < 5; ++n) {
    std::vector<uint8_t> input(3 + random() % 120);
    for (uint8_t& b : input) b = static_cast<uint8_t>(random());
    const std::string failure = check(input.data(), input.size());
    if (!failure.empty()) {
      ++failures;
      ADD_FAILURE() << target << " input of " << input.size()
                    << " bytes, number " << n << ": " << failure;
    }
  }
}

TEST(DescriptorReplay, StoredInputs) {
  ReplayCorpus("field_table", CheckFieldTableInput);
}
TEST(DescriptorReplay, SeededRandomInputs) {
  ReplayRandom("field_table", CheckFieldTableInput);
}
TEST(TextsReplay, StoredInputs) { ReplayCorpus("texts", CheckTextsInput); }
TEST(TextsReplay, SeededRandomInputs) {
  ReplayRandom("texts", CheckTextsInput);
}

}  // namespace
