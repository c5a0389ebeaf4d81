// A value that cannot be decoded, by the one rule: export fails naming its
// record and field, or on request writes it empty (and counts it) or as
// its bytes; into SQLite it goes as NULL only when asked.
#include <gtest/gtest.h>

#include <string>

#include "tests/q9dos/q9dos_fixture.h"

namespace q9dos {

namespace {

class BadValues : public Q9dos {
 protected:
  void SetUp() override {
    Q9dos::SetUp();
    MakeItems();
    std::string data = ReadAll(dir_ / "items.dat");
    data[kRecordLength + 4 + 8 + 6] = static_cast<char>(0xAB);  // record 2's PRICE
    WriteAll(dir_ / "items.dat", data);
  }
};

TEST_F(BadValues, ExportFailsNamingTheValueOrWritesItAsAsked) {
  const std::string named = "items.dat: the record at " +
                            std::to_string(kRecordLength + 1) +
                            ": field PRICE (PACKED DECIMAL(7,2)): its bytes are no value "
                            "of its type";
  const Outcome failed = Run("export items.dat -l item.layout -o out.csv");
  EXPECT_EQ(failed.status, 1);
  EXPECT_TRUE(Contains(failed.err, named)) << failed.err;
  EXPECT_FALSE(std::filesystem::exists(dir_ / "out.csv"));

  const Outcome empty = Run("export items.dat -l item.layout --bad-values null");
  EXPECT_EQ(empty.status, 0) << empty.err;
  EXPECT_TRUE(Contains(empty.out, "\r\n2,\"Bo, Jr\",Kim,,65535,")) << empty.out;
  EXPECT_TRUE(Contains(empty.err, "1 value that could not be decoded written empty"))
      << empty.err;
  const Outcome json = Run("export items.dat -l item.layout -f json --bad-values null");
  EXPECT_TRUE(Contains(json.out, "\"PRICE\":null")) << json.out;
  const Outcome hex = Run("export items.dat -l item.layout --bad-values hex");
  EXPECT_TRUE(Contains(hex.out, "hex:ab")) << hex.out;

  EXPECT_NE(Run("export items.dat -l item.layout -f sqlite -o app.db").status, 0);
  const Outcome into =
      Run("export items.dat -l item.layout -f sqlite -o app.db "
          "--bad-values null --table t");
  ASSERT_EQ(into.status, 0) << into.err;
  const Outcome read = Run(
      "sql -f csv \"ATTACH 'app.db' AS a; SELECT count(*), count(PRICE), typeof(QTY), "
      "typeof(NAME_FIRST) FROM a.t\"");
  EXPECT_TRUE(Contains(read.out, "3,2,integer,text")) << read.out << read.err;
}

}  // namespace

}  // namespace q9dos
