// q9dos diff: the records that differ, field by field, paired by position
// or by a key field, and those only in one file.
#include <gtest/gtest.h>

#include <string>

#include "tests/q9dos/q9dos_fixture.h"

namespace q9dos {

namespace {

class Diff : public Q9dos {
 protected:
  void SetUp() override {
    Q9dos::SetUp();
    MakeItems();
    // Record 2 of the other file has a new price, and a fourth record.
    WriteAll(dir_ / "other.csv",
             "ID,NAME.FIRST,NAME.LAST,PRICE,QTY,RATE,FLAG\n"
             "1,Ann,Lee,12.50,3,0.5,0\n"
             "2,\"Bo, Jr\",Kim,-1.75,65535,0.125,1\n"
             "3,,Ng,99999.99,0,-2,255\n"
             "4,Di,Wu,1.00,1,1,1\n");
    ASSERT_EQ(Run("import other.dat -l item.layout --from other.csv --create").status, 0);
    // The same records in another order.
    WriteAll(dir_ / "turned.csv",
             "ID,NAME.FIRST,NAME.LAST,PRICE,QTY,RATE,FLAG\n"
             "3,,Ng,99999.99,0,-2,255\n"
             "1,Ann,Lee,12.50,3,0.5,0\n"
             "2,\"Bo, Jr\",Kim,-0.75,65535,0.125,1\n");
    ASSERT_EQ(Run("import turned.dat -l item.layout --from turned.csv --create").status,
              0);
  }
};

TEST_F(Diff, ShowsWhatDiffersByPositionOrKey) {
  // Positions are 1-based byte offsets, so record 2 starts at kRecordLength + 1 and record 4 at 3
  // * kRecordLength + 1; with 50-byte records these would be 51 and 151.
  const std::string at2 = std::to_string(kRecordLength + 1);
  const std::string at4 = std::to_string(3 * kRecordLength + 1);
  const struct {
    const char* args;
    int status;
    std::string out;
  } kCases[] = {
      {"diff items.dat items.dat -l item.layout", 0,
       "0 of 3 paired records differ; 0 only in items.dat, 0 only in items.dat\n"},
      {"diff items.dat other.dat -l item.layout", 1,
       "record at " + at2 + "\n  PRICE: -0.75 -> -1.75\n+ record at " + at4 +
           " only in other.dat\n1 of 3 paired records differ; 0 only in items.dat, 1 "
           "only "
           "in other.dat\n"},
      {"diff items.dat other.dat -l item.layout --key ID -f csv", 1,
       "position_a,position_b,key,field,a,b\r\n" + at2 + "," + at2 +
           ",2,PRICE,-0.75,-1.75\r\n," + at4 + ",4,,,\r\n"},
      {"diff items.dat turned.dat -l item.layout --key ID", 0,
       "0 of 3 paired records differ; 0 only in items.dat, 0 only in turned.dat\n"},
  };
  // Status is 0 when no paired record differs and none is in only one file, and 1 otherwise. By
  // position other.dat shows record 2's PRICE and an extra fourth record. Keyed on ID, turned.dat
  // pairs all three records despite their new order. In CSV output, a record only in the second
  // file leaves position_a, field, a and b empty.
  for (const auto& c : kCases) {
    const Outcome o = Run(c.args);
    EXPECT_EQ(o.status, c.status) << c.args << "\n" << o.err;
    EXPECT_EQ(o.out, c.out) << c.args;
  }
  // An unknown --key field ends with status 2, and the message on stderr quotes the option as it
  // was given.
  const Outcome unknown = Run("diff items.dat other.dat -l item.layout --key NOPE");
  EXPECT_EQ(unknown.status, 2);
  EXPECT_NE(unknown.err.find("--key NOPE"), std::string::npos) << unknown.err;
}

}  // namespace

}  // namespace q9dos
