// The soak's final accounting (tests/soak/file_accounting.h), which decides
// whether a long run lost anything: each fault in a small file is counted
// under its own name, and only a file without one is clean.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "tests/soak/file_accounting.h"
#include "tests/soak/soak_record.h"

namespace q9dos {

namespace {

std::string R(int writer, int sequence, int version = 0) {
  return MakeSoakRecord({writer, sequence, version});
}

TEST(SoakRecord, ReadsBackOnlyWhole) {
  SoakRecord record;
  ASSERT_TRUE(ReadSoakRecord(R(12, 3456, 7), &record));
  EXPECT_EQ(record.writer, 12);
  EXPECT_EQ(record.sequence, 3456);
  EXPECT_EQ(record.version, 7);
  std::string changed = R(12, 3456, 7);
  changed[40] = changed[40] == '0' ? '1' : '0';  // the filler
  EXPECT_FALSE(ReadSoakRecord(changed, &record));
  EXPECT_FALSE(ReadSoakRecord(R(12, 3456, 7).substr(0, 63), &record));
  // The version of one record with the checksum of another.
  EXPECT_FALSE(ReadSoakRecord(
      R(12, 3456, 8).substr(0, 12) + "V0000007" + R(12, 3456, 8).substr(20), &record));
}

struct AccountCase {
  const char* name;
  std::string bytes;
  FileAccount expected;  // intact, lost, torn, duplicated, out of order,
                         // unknown, versions
};

TEST(SoakAccounting, CountsEachFaultUnderItsName) {
  // Writer 0 appended 3 records, writer 1 two.
  const std::map<int, int> appended = {{0, 3}, {1, 2}};
  const AccountCase cases[] = {
      {"clean",
       R(0, 0) + R(1, 0, 2) + R(0, 1) + R(1, 1) + R(0, 2, 1),
       {5, 0, 0, 0, 0, 0, 3}},
      {"lost", R(0, 0) + R(1, 0) + R(0, 2) + R(1, 1), {4, 1, 0, 0, 0, 0, 0}},
      {"duplicated",
       R(0, 0) + R(1, 0) + R(0, 1) + R(0, 1) + R(1, 1) + R(0, 2),
       {5, 0, 0, 1, 0, 0, 0}},
      {"out_of_order",
       R(0, 1) + R(0, 0) + R(1, 0) + R(1, 1) + R(0, 2),
       {5, 0, 0, 0, 1, 0, 0}},
      {"mixed_by_two_writes",
       R(0, 0) + R(1, 0).substr(0, 30) + R(0, 1).substr(30) + R(0, 1) + R(1, 1) + R(0, 2),
       {4, 1, 1, 0, 0, 0, 0}},
      {"short_tail",
       R(0, 0) + R(1, 0) + R(0, 1) + R(1, 1) + R(0, 2) + "W0",
       {5, 0, 1, 0, 0, 0, 0}},
      {"unknown_writer_and_beyond_count",
       R(0, 0) + R(1, 0) + R(0, 1) + R(1, 1) + R(0, 2) + R(2, 0) + R(0, 3),
       {5, 0, 0, 0, 0, 2, 0}},
  };
  for (const AccountCase& c : cases) {
    const FileAccount got = AccountFor(c.bytes, appended);
    EXPECT_EQ(got.Summary(), c.expected.Summary()) << c.name;
    EXPECT_EQ(got.versions, c.expected.versions) << c.name;
    EXPECT_EQ(got.Clean(), std::string(c.name) == "clean") << c.name;
  }
}

}  // namespace

}  // namespace q9dos
