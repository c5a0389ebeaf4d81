// q9guessbench: generated layouts, files of their records, and how well the
// guesser finds each layout again from the bytes.
//
//   q9guessbench [--seed S] [--files N] [--max-records N] [--misses N] [--show N]
//   q9guessbench --realistic 1 [--seed S] [--files N] [--max-bytes B] [--misses N]
//   [--show N]
//
// File i uses the layout of seed S + i. From the random generator
// (random_layout.h) it holds 50 to N records; from the realistic one
// (realistic_layout.h) 10 to 100,000 records, at most B bytes of them.
// --show prints the true and the guessed layout of the first N files with
// a miss.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <random>
#include <string>

#include "bench/guess/guess_score.h"
#include "bench/guess/random_layout.h"
#include "bench/guess/realistic_layout.h"
#include "bench/guess/realistic_score.h"
#include "layout/guess/field_guess.h"
#include "layout/guess/record_length_guess.h"
#include "tools/q9dos/guess_layout_text.h"

namespace q9dos {

namespace {

struct Options {
  uint32_t seed = 1;
  uint32_t files = 500;
  uint32_t max_records = 2000;
  uint32_t misses = 12;
  uint32_t show = 0;  // files whose true and guessed layouts are printed
  bool realistic = false;
  uint32_t max_bytes = 2u << 20;
};

// The bytes of a file that the length guess sees, as q9dos guess reads them.
constexpr size_t kLengthSample = 4u << 20;

bool ParseOptions(int argc, char** argv, Options* options) {
  for (int i = 1; i + 1 < argc; i += 2) {
    char* end = nullptr;
    const unsigned long value = std::strtoul(argv[i + 1], &end, 10);
    if (*end != 0) return false;
    const std::string name = argv[i];
    if (name == "--seed")
      options->seed = static_cast<uint32_t>(value);
    else if (name == "--files")
      options->files = static_cast<uint32_t>(value);
    else if (name == "--max-records")
      options->max_records = static_cast<uint32_t>(value);
    else if (name == "--misses")
      options->misses = static_cast<uint32_t>(value);
    else if (name == "--show")
      options->show = static_cast<uint32_t>(value);
    else if (name == "--realistic")
      options->realistic = value != 0;
    else if (name == "--max-bytes")
      options->max_bytes = static_cast<uint32_t>(value);
    else
      return false;
  }
  return argc % 2 == 1 && options->max_records >= 50;
}

// One realistic file: its guess, printed as q9dos guess prints it, and its
// score; an exception on the way counts as a crash.
RealisticScore RunRealistic(uint32_t seed, const Options& options, bool* shown) {
  const RealisticFile file(seed, options.max_bytes);
  const std::vector<uint8_t>& bytes = file.Bytes();
  try {
    const RecordLengthGuess length = GuessRecordLength(
        bytes.data(), std::min(bytes.size(), kLengthSample), bytes.size());
    const std::vector<GuessedField> fields =
        GuessFields(bytes.data(), file.Records(), file.RecordLength(), {});
    LayoutText("file", {file.RecordLength(), 1.0}, true, fields);
    RealisticScore score = ScoreRealistic(file, length.length, fields);
    if (!*shown && (score.bytes_right < score.bytes || !score.lengths_right)) {
      *shown = true;
      std::printf("--- seed %u, %zu records, length %u guessed %u\n%s--- guessed\n%s",
                  seed, file.Records(), file.RecordLength(), length.length,
                  file.Text().c_str(),
                  GuessedFieldsText(fields, file.RecordLength()).c_str());
    }
    return score;
  } catch (const std::exception& e) {
    std::printf("crash on seed %u: %s\n", seed, e.what());
    RealisticScore score;
    score.files = 1;
    score.crashes = 1;
    score.bytes = file.RecordLength();
    return score;
  }
}

int RunRealisticFiles(Options options) {
  RealisticScore total;
  for (uint32_t i = 0; i < options.files; ++i) {
    bool shown = options.show == 0;
    total.Add(RunRealistic(options.seed + i, options, &shown));
    if (options.show > 0 && shown) --options.show;
  }
  std::printf("realistic files, seed %u, %llu files of at most %u bytes\n%s",
              options.seed, static_cast<unsigned long long>(total.files),
              options.max_bytes, RealisticReport(total, options.misses).c_str());
  return 0;
}

}  // namespace

int Main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, &options)) {
    std::fprintf(
        stderr,
        "usage: q9guessbench [--realistic 0|1] [--seed S] [--files N] "
        "[--max-records N (at least 50)] [--max-bytes B] [--misses N] [--show N]\n");
    return 2;
  }
  try {
    if (options.realistic) return RunRealisticFiles(options);
    GuessScore total;
    for (uint32_t i = 0; i < options.files; ++i) {
      const RandomLayout layout(options.seed + i);
      std::mt19937 random(options.seed + i);
      const size_t count =
          std::uniform_int_distribution<size_t>(50, options.max_records)(random);
      const GuessScore score = ScoreGuess(layout, layout.Records(count, random));
      total.Add(score);
      if (options.show > 0 && (score.bytes_right < score.bytes || !score.lengths_right)) {
        --options.show;
        std::printf("--- seed %u, %zu records, length %u guessed %u\n%s--- guessed\n%s",
                    options.seed + i, count, layout.RecordLength(), score.guessed_length,
                    layout.Text().c_str(), score.guessed_layout.c_str());
      }
    }
    std::printf("seed %u, %llu files of 50..%u records\n", options.seed,
                static_cast<unsigned long long>(total.files), options.max_records);
    std::printf("record length exact  %6.2f%%\n", 100 * total.LengthShare());
    std::printf("bytes in right field %6.2f%%  (of %llu)\n", 100 * total.ByteShare(),
                static_cast<unsigned long long>(total.bytes));
    std::printf("values equal         %6.2f%%  (of %llu)\n", 100 * total.ValueShare(),
                static_cast<unsigned long long>(total.values));
    std::printf("misses (true type -> guessed type, bytes, share of all bytes):\n%s",
                MissTable(total, options.misses).c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "q9guessbench: %s\n", e.what());
    return 1;
  }
  return 0;
}

}  // namespace q9dos

int main(int argc, char** argv) { return q9dos::Main(argc, argv); }
