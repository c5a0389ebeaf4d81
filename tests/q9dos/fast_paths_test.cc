// Export and dump read a shared file a block of records at a time and build
// their rows in one buffer; --record-at-a-time takes the reference path
// (OP_NEXT for every record, rows from RecordLayout::Decode's strings).
// Both must write the same bytes for every format and option.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "layout/codec/layout_parser.h"
#include "layout/codec/record_layout.h"
#include "tests/q9dos/q9dos_fixture.h"

namespace q9dos {

namespace {

constexpr const char* kEveryType =
    "ID ulong\nI1 byte\nI2 short\nU2 ushort\nI4 long\n"
    "D date\nDC date(day1=1800-12-28)\nTC time(unit=0.01s)\n"
    "R4 real4 [2]\nR8 real8\n"
    "group G\n  P7 packed-decimal(7,2)\n  PU packed-decimal(5) unsigned\nend\n"
    "Z6 unpacked-decimal(6,2)\n"
    "S string(6)\nSZ zstring(6)\nSL lstring(6)\n"
    "RAW bytes(3)\nOVER long over S\n";

// Records of bytes that make good and damaged values alike, every fourth
// one of good values written through the codec, and a short last record.
std::string Records(uint32_t seed, int count) {
  ParsedLayout parsed = ParseLayout(kEveryType, "every.layout");
  EXPECT_EQ(parsed.error, "");
  const RecordLayout layout(std::move(parsed.descriptor));
  static constexpr uint8_t kLikely[] = {'0',  '7',  ' ',  'A',  '"',  ',',  '.',
                                        0x00, 0x0C, 0x0D, 0x12, 0x99, 0xE9, 0x0A};
  static const char* kTexts[] = {"12.5", "-0.25", "a,b", " x", "q\"t", "0", "1e3"};
  std::mt19937 random(seed);
  std::vector<uint8_t> record(layout.RecordSize());
  std::string bytes;
  for (int n = 0; n < count; ++n) {
    const bool any = random() % 2 == 0;
    for (uint8_t& byte : record)
      byte = any ? static_cast<uint8_t>(random()) : kLikely[random() % sizeof kLikely];
    if (n % 4 == 0)
      for (size_t c = 0; c < layout.Columns().size(); ++c)
        layout.Encode(c, kTexts[random() % 7], record.data());
    bytes.append(record.begin(), record.end());
  }
  bytes.append(record.begin(), record.begin() + layout.RecordSize() / 2);
  return bytes;
}

TEST_F(Q9dos, ExportAndDumpWriteWhatTheRecordAtATimePathWrites) {
  WriteAll(dir_ / "every.layout", kEveryType);
  const uint32_t seed = std::random_device()();
  // More records than one block holds, so that blocks follow each other.
  WriteAll(dir_ / "every.dat", Records(seed, 1500));
  const std::string file = " every.dat -l every.layout";
  const std::string kCommands[] = {
      "export" + file,
      "export" + file + " -f json",
      "export" + file + " -c S,I4,S,R4,G --include-short",
      "export" + file + " -f json -c SZ,ID,OVER,RAW",
      "export" + file + " -f json -c ID,ID",
      "export" + file + " --delimiter tab --decimal-comma",
      "export" + file + " --decimal-comma",
      "export" + file + " --delimiter tab",
      "export" + file + " --encoding 1252",
      "export" + file + " --encoding 1252 -f json --include-short",
      "--mode 0x20 export" + file,
      "--mode 0x42 export" + file + " -f json",
      "--options /QUICKSCAN=ON export" + file,
      "--oem export" + file + " -f json --encoding 1252",
      "--exclusive export" + file,
      "export every.dat --record-length 40 -l every.layout -f json",
      // Random bytes hold many bad decimals: written empty and counted.
      "export" + file + " --bad-values null",
      "export" + file + " -f json --bad-values null",
      "dump" + file + " -f csv",
      "dump" + file + " -f json --from 1501 -n 40",
      "dump" + file + " -f json -b -c G,SL",
      "dump" + file + " -f csv --delimiter tab --decimal-comma",
      "dump" + file + " -f table --from 151 -n 700",
      "dump" + file + " -f hex --from 3001",
      "dump" + file + " -f csv --from 7 -n 30",
  };
  for (std::string command : kCommands) {
    // Their bytes as "hex:...", unless the command says otherwise.
    if (command.find("export") != std::string::npos &&
        command.find("--bad-values") == std::string::npos)
      command += " --bad-values hex";
    const Outcome fast = Run(command);
    const Outcome reference = Run(command + " --record-at-a-time");
    EXPECT_EQ(fast.status, 0) << command << ": " << fast.err;
    EXPECT_EQ(fast.status, reference.status) << command;
    EXPECT_GT(fast.out.size(), 1000u) << command;
    EXPECT_TRUE(fast.out == reference.out) << command << ", seed " << seed;
    EXPECT_EQ(fast.err, reference.err) << command;
  }
}

}  // namespace

}  // namespace q9dos
