// Raw bytes through guess and the commands: the layout guess prints for raw
// bytes reads back, what it prints for a file with random bytes passes
// check, and a bytes(n) column gives every byte value back through export
// and import and is a BLOB in SQL.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "layout/codec/field_codec.h"
#include "layout/codec/layout_parser.h"
#include "layout/codec/record_layout.h"
#include "layout/guess/field_guess.h"
#include "tests/q9dos/q9dos_fixture.h"
#include "tools/q9dos/guess_layout_text.h"

namespace q9dos {

namespace {

using RawBytes = Q9dos;

// Records of an id, a name, `random` bytes of any value, eight zero bytes
// and two letters.
std::string RecordsWithRandomBytes(int count, int random) {
  std::mt19937 generator(11);
  std::string bytes;
  for (int i = 0; i < count; ++i) {
    for (int k = 0; k < 4; ++k) bytes += static_cast<char>(i >> (8 * k));
    std::string name = "NAME" + std::to_string(1000 + i);
    bytes += name + std::string(12 - name.size(), ' ');
    for (int k = 0; k < random; ++k) bytes += static_cast<char>(generator());
    bytes += std::string(8, '\0');
    bytes += "AB";
  }
  return bytes;
}

// Without records to look at, every byte is raw: the layout text guess
// prints for that reads back as bytes(n).
TEST(RawBytesGuess, BytesWithoutRecordsPrintAsALayoutThatReadsBack) {
  const std::vector<GuessedField> fields = GuessFields(nullptr, 0, 10, {});
  ASSERT_EQ(fields.size(), 1u);
  EXPECT_EQ(fields[0].type, "bytes(10)");
  EXPECT_EQ(fields[0].note, "raw bytes");
  RecordLengthGuess length;
  length.length = 10;
  const std::string text = LayoutText("empty.dat", length, true, fields);
  const ParsedLayout parsed = ParseLayout(text, "guess output");
  ASSERT_EQ(parsed.error, "") << text;
  const RecordLayout layout(parsed.descriptor);
  ASSERT_EQ(layout.Columns().size(), 1u);
  EXPECT_TRUE(IsRawBytes(layout.Columns()[0].field));
  EXPECT_EQ(layout.RecordSize(), 10u);
}

TEST_F(RawBytes, WhatGuessPrintsPassesCheck) {
  WriteAll(dir_ / "mixed.dat", RecordsWithRandomBytes(300, 12));
  Outcome guess = Run("guess mixed.dat");
  ASSERT_EQ(guess.status, 0) << guess.err;
  EXPECT_TRUE(Contains(guess.out, "record length 38 ")) << guess.out;
  EXPECT_TRUE(Contains(guess.out, "bytes(8)")) << guess.out;
  WriteAll(dir_ / "guessed.layout", guess.out);
  Outcome check = Run("check mixed.dat -l guessed.layout");
  EXPECT_EQ(check.status, 0) << guess.out << check.out << check.err;

  // The random bytes as text fail the check; as bytes(n) they pass.
  WriteAll(dir_ / "text.layout",
           "ID long\nNAME string(12)\nKEY string(12)\nZEROS bytes(8)\nTAIL string(2)\n");
  WriteAll(dir_ / "raw.layout",
           "ID long\nNAME string(12)\nKEY bytes(12)\nZEROS bytes(8)\nTAIL string(2)\n");
  EXPECT_EQ(Run("check mixed.dat -l text.layout").status, 1);
  Outcome raw = Run("check mixed.dat -l raw.layout");
  EXPECT_EQ(raw.status, 0) << raw.out << raw.err;
}

// Each record holds all 256 byte values, rotated by its number, so every
// value stands at every place of the CSV and JSON texts somewhere.
TEST_F(RawBytes, EveryByteValueSurvivesExportAndImport) {
  WriteAll(dir_ / "raw.layout", "ID ushort\nKEY bytes(256)\nNAME string(3)\n");
  std::string records;
  for (int r = 0; r < 4; ++r) {
    records += static_cast<char>(r);
    records += '\0';
    for (int i = 0; i < 256; ++i) records += static_cast<char>((i + r * 85) & 0xFF);
    records += "abc";
  }
  WriteAll(dir_ / "raw.dat", records);

  Outcome stat = Run("stat raw.dat -l raw.layout");
  ASSERT_EQ(stat.status, 0) << stat.err;
  EXPECT_TRUE(Contains(stat.out, "BYTES(256)")) << stat.out;

  Outcome dump = Run("dump raw.dat -l raw.layout -c KEY -n 1 --format csv");
  ASSERT_EQ(dump.status, 0) << dump.err;
  EXPECT_TRUE(Contains(dump.out, "hex:000102030405")) << dump.out;
  for (const char* format : {"csv", "json"}) {
    const std::string rows = std::string("rows.") + format;
    Outcome exported = Run("export raw.dat -l raw.layout --format " +
                           std::string(format) + " -o " + rows);
    ASSERT_EQ(exported.status, 0) << exported.err;
    const std::string copy = std::string("copy-") + format + ".dat";
    Outcome imported =
        Run("import " + copy + " -l raw.layout --from " + rows + " --create");
    ASSERT_EQ(imported.status, 0) << imported.err;
    EXPECT_EQ(ReadAll(dir_ / copy), records) << format;
  }

  Outcome sql =
      Run("sql \"SELECT typeof(KEY), length(KEY), hex(substr(KEY, 1, 3)), "
          "(SELECT type FROM pragma_table_info('t') WHERE name = 'KEY') FROM t "
          "WHERE ID = 1\" --table t=raw.dat:raw.layout --format csv");
  ASSERT_EQ(sql.status, 0) << sql.err;
  EXPECT_TRUE(Contains(sql.out, "blob,256,555657,BLOB")) << sql.out;
}

}  // namespace

}  // namespace q9dos
