// q9dos check: every field of every record against the layout, the
// report's rows and totals, its exit status, and the input it refuses.
#include <gtest/gtest.h>

#include <string>

#include "tests/q9dos/q9dos_fixture.h"

namespace q9dos {

namespace {

// Offsets in kLayout's 29-byte record.
constexpr size_t kLast = 12, kPrice = 18, kRate = 24;

// Positions in the reports are 1-based byte offsets of each record's first byte, so with 29-byte
// records they run 1, 30, 59, 88 (1 + n * 29).
class Check : public Q9dos {
 protected:
  // items.dat with a bad value in each of three records, and a short
  // last record of 5 bytes.
  void MakeBadItems() {
    MakeItems();
    std::string data = ReadAll(dir_ / "items.dat");
    ASSERT_EQ(data.size(), 3 * kRecordLength);
    // RATE's four bytes are stored low byte first, so setting the top two gives 00 00 c0 7f, which
    // the report shows as NaN.
    data[0 * kRecordLength + kRate + 2] = '\xc0';  // 7fc00000: NaN
    data[0 * kRecordLength + kRate + 3] = '\x7f';
    data[1 * kRecordLength + kPrice + 3] = '\x73';         // sign nibble 3
    // Fills all six bytes of NAME.LAST in record 3, leaving it no terminating zero; the appended
    // "12345" then forms a short fourth record at position 88.
    data.replace(2 * kRecordLength + kLast, 6, "ABCDEF");  // no terminating zero
    data += "12345";
    WriteAll(dir_ / "items.dat", data);
  }
};

TEST_F(Check, CleanFileExitsZero) {
  MakeItems();
  Outcome o = Run("check items.dat -l item.layout");
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.out, "items.dat: 3 records of 29 bytes: no bad values\n");
  // An empty file is still clean: zero records and exit status 0, not an error.
  WriteAll(dir_ / "empty.dat", "");
  Outcome empty = Run("check empty.dat -l item.layout");
  EXPECT_EQ(empty.status, 0) << empty.err;
  EXPECT_TRUE(Contains(empty.out, "0 records of 29 bytes: no bad values")) << empty.out;
}

TEST_F(Check, ReportsEachBadValueWithItsBytesAndTheShortRecord) {
  MakeBadItems();
  Outcome o = Run("check items.dat -l item.layout");
  EXPECT_EQ(o.status, 1) << o.err;
  EXPECT_TRUE(Contains(o.out, "record at 1: RATE: NaN [00 00 c0 7f]\n")) << o.out;
  EXPECT_TRUE(Contains(
      o.out, "record at 30: PRICE: sign nibble 0x3 is not a sign [00 00 07 73]\n"))
      << o.out;
  EXPECT_TRUE(Contains(
      o.out, "record at 59: NAME.LAST: no terminating zero [41 42 43 44 45 46]\n"))
      << o.out;
  EXPECT_TRUE(Contains(o.out, "record at 88: short record: 5 of 29 bytes")) << o.out;
  EXPECT_TRUE(Contains(o.out,
                       "items.dat: 3 records of 29 bytes and a short last record of 5 "
                       "bytes: 3 bad values in 3 fields\n"))
      << o.out;

  // With --allow-nonfinite the NaN in RATE no longer counts, so only PRICE and NAME.LAST remain: 2
  // bad values.
  Outcome allowed = Run("check items.dat -l item.layout --allow-nonfinite");
  EXPECT_FALSE(Contains(allowed.out, "RATE")) << allowed.out;
  EXPECT_TRUE(Contains(allowed.out, ": 2 bad values in 2 fields")) << allowed.out;

  Outcome json = Run("check items.dat -l item.layout --format json");
  EXPECT_EQ(json.status, 1) << json.err;
  EXPECT_TRUE(Contains(json.out,
                       R"({"position":30,"field":"PRICE","problem":"sign nibble 0x3 )"
                       R"(is not a sign","bytes":"00 00 07 73"})"))
      << json.out;
  EXPECT_TRUE(Contains(json.out,
                       R"("short_record":{"position":88,"bytes":5},"bad_values":3,)"
                       R"("clean":false})"))
      << json.out;
}

// Only --limit problems are listed, but every one is counted, with the
// first positions of each field.
TEST_F(Check, LimitCapsTheListNotTheCounts) {
  MakeItems();
  std::string data;
  for (int n = 0; n < 40; ++n) {
    // The file is only rewritten after the loop, so each of the 40 copies is the original first
    // record with PRICE's sign nibble broken.
    std::string record = ReadAll(dir_ / "items.dat").substr(0, kRecordLength);
    record[kPrice + 3] = '\x73';
    data += record;
  }
  WriteAll(dir_ / "items.dat", data);
  Outcome o = Run("check items.dat -l item.layout --limit 2");
  EXPECT_EQ(o.status, 1) << o.err;
  // Two listed problems, one "more not shown" line (40 - 2 = 38), then four lines that also appear
  // with --limit 0 (40 + 3 + 1).
  EXPECT_EQ(Lines(o.out), 2 + 1 + 3 + 1) << o.out;
  EXPECT_TRUE(Contains(o.out, "(38 more problems not shown; --limit 0 shows all)"))
      << o.out;
  // Every record holds one bad PRICE, so its first positions step by 29 from 1.
  EXPECT_TRUE(Contains(o.out, "PRICE  40   1, 30, 59, 88, 117, ...")) << o.out;
  Outcome all = Run("check items.dat -l item.layout --limit 0");
  EXPECT_EQ(Lines(all.out), 40 + 3 + 1) << all.out;
}

// A file shorter than one record, a layout whose second line has an unknown type, and a missing
// file each fail with status 1, one line on stderr and nothing on stdout.
TEST_F(Check, RefusesInputItCannotCheckInOneLine) {
  MakeItems();
  WriteAll(dir_ / "tiny.dat", "0123456789");
  WriteAll(dir_ / "broken.layout", "ID long\nNAME strang(8)\n");
  const struct {
    const char* args;
    const char* message;
  } kCases[] = {
      {"check tiny.dat -l item.layout", "fewer than one 29-byte record"},
      {"check items.dat -l broken.layout", "broken.layout:2:"},
      {"check missing.dat -l item.layout", "missing.dat"},
  };
  for (const auto& c : kCases) {
    Outcome o = Run(c.args);
    EXPECT_EQ(o.status, 1) << c.args;
    EXPECT_EQ(Lines(o.err), 1) << c.args << ": " << o.err;
    EXPECT_TRUE(Contains(o.err, c.message)) << c.args << ": " << o.err;
    EXPECT_EQ(o.out, "") << c.args;
  }
}

}  // namespace

}  // namespace q9dos
