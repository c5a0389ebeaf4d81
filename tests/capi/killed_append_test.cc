// Appends through the C library, one record per call as an application
// makes them, killed at random moments: each call's record is in the file
// whole or not at all, the file is a whole number of records, and the next
// program appends after them.
#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "q9dos/q9dos.h"
#include "tests/capi/capi_fixture.h"
#include "tests/support/kill_rounds.h"

namespace q9dos {

namespace {

constexpr uint32_t kRecord = 150;
constexpr int kAppends = 4000;
constexpr char kLayout[] = "record R\nN ulong\nTEXT string(146)\n";

// Record n as every program here writes it.
std::string RecordText(uint64_t n) {
  std::string text = "record " + std::to_string(n) + " ";
  while (text.size() < 146) text += static_cast<char>('a' + (n + text.size()) % 26);
  return text;
}

// Appends records first.. first+count-1 through the C library; args: file,
// first, count.
int AppendRecords(const std::vector<std::string>& args, ByteChannel& parent) {
  q9dos_layout* layout = nullptr;
  q9dos_file* file = nullptr;
  q9dos_open_options options{};
  options.mode = 0x42;
  if (q9dos_layout_parse(kLayout, sizeof kLayout - 1, &layout) != 0 ||
      q9dos_open(args[0].c_str(), layout, &options, &file) != 0)
    return 3;
  const uint64_t first = std::stoull(args[1]);
  const uint64_t count = std::stoull(args[2]);
  parent.Send('g');
  for (uint64_t n = first; n < first + count; ++n) {
    uint8_t* record = q9dos_record(file);
    if (q9dos_clear_record(layout, record) != 0 ||
        q9dos_set_int64(layout, record, 0, static_cast<int64_t>(n)) != 0 ||
        q9dos_set_text(layout, record, 1, RecordText(n).c_str()) != 0 ||
        q9dos_append(file, nullptr) != 0)
      return 4;
  }
  q9dos_close(file);
  q9dos_layout_free(layout);
  parent.Send('d');
  return 0;
}
const ChildRole kAppendRecords("CapiAppendRecords", AppendRecords);

class KilledAppend : public CapiTest {
 protected:
  // How many records 1..n the file holds, in order and whole; -1 when it
  // holds anything else.
  int64_t WholeRecordsInOrder() {
    const std::string bytes = FileBytes(Scratch("a.dat"));
    if (bytes.size() % kRecord != 0) return -1;
    for (uint64_t n = 1; n <= bytes.size() / kRecord; ++n) {
      const std::string record = bytes.substr((n - 1) * kRecord, kRecord);
      const uint32_t number =
          static_cast<uint8_t>(record[0]) | static_cast<uint8_t>(record[1]) << 8 |
          static_cast<uint8_t>(record[2]) << 16 |
          static_cast<uint32_t>(static_cast<uint8_t>(record[3])) << 24;
      if (number != n || record.substr(4) != RecordText(n)) return -1;
    }
    return static_cast<int64_t>(bytes.size() / kRecord);
  }
};

TEST_F(KilledAppend, EachRecordIsWholeOrAbsentAndTheNextProgramAppendsAfterThem) {
  WriteFileBytes(Scratch("a.dat"), "");
  const std::string path = Scratch("a.dat");
  std::mt19937 random(TortureSeed());
  const auto took = TimeRole(kAppendRecords, {path, "1", std::to_string(kAppends)});
  WriteFileBytes(path, "");
  KillFigures figures{"capi: " + std::to_string(kAppends) + " single-record appends"};
  const int rounds = TortureRounds(10);
  for (int round = 0; round < rounds; ++round) {
    const int64_t before = WholeRecordsInOrder();
    ASSERT_GE(before, 0);
    figures.killed += KillAtRandom(
        kAppendRecords, {path, std::to_string(before + 1), std::to_string(kAppends)},
        took, random);
    ++figures.rounds;
    const int64_t now = WholeRecordsInOrder();
    if (now == before)
      ++figures.before;
    else if (now == before + kAppends)
      ++figures.after;
    else if (now > before)
      ++figures.part;  // what a killed application leaves: each record whole
    else
      ++figures.other;
  }
  ReportFigures(figures);
  EXPECT_EQ(figures.other, 0);
  EXPECT_GT(figures.killed, 0);
}

}  // namespace

}  // namespace q9dos
