// Byte inputs decoded into DOS calls with a fault plan, compared with the
// model: a seeded random sample (the seed is printed; RELIABILITY_SEED
// repeats a run) and every input kept in fuzz/corpus/dos_calls, where the
// fuzz target's finds are stored.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

#include "tests/reliability/byte_scenario.h"

namespace q9dos {

namespace {

std::string Hex(const std::vector<uint8_t>& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  for (uint8_t b : bytes) {
    text.push_back(kDigits[b >> 4]);
    text.push_back(kDigits[b & 15]);
  }
  return text;
}

TEST(Replay, SeededRandomInputsAgreeWithTheModel) {
  const char* given = std::getenv("RELIABILITY_SEED");
  const uint32_t seed = given != nullptr
                            ? static_cast<uint32_t>(std::strtoul(given, nullptr, 10))
                            : 20261212u;
  std::printf("replay seed %u\n", seed);
  std::mt19937 random(seed);
  int failures = 0;
  for (int n = 0; n < 600 && failures < 5; ++n) {
    std::vector<uint8_t> input(5 + random() % 80);
    for (uint8_t& b : input) b = static_cast<uint8_t>(random());
    const std::string failure = RunBytes(input.data(), input.size());
    if (!failure.empty()) {
      ++failures;
      ADD_FAILURE() << "input " << Hex(input) << ": " << failure;
    }
  }
}

TEST(Replay, StoredCorpusAgreesWithTheModel) {
  const std::filesystem::path folder =
      std::filesystem::path(Q9_SOURCE_DIR) / "fuzz" / "corpus" / "dos_calls";
  int replayed = 0;
  if (std::filesystem::is_directory(folder)) {
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      std::ifstream in(entry.path(), std::ios::binary);
      const std::vector<uint8_t> input(std::istreambuf_iterator<char>(in), {});
      EXPECT_EQ(RunBytes(input.data(), input.size()), "")
          << entry.path().filename().string();
      ++replayed;
    }
  }
  std::printf("replayed %d stored inputs\n", replayed);
}

}  // namespace

}  // namespace q9dos
