// q9dos guess: the layout it prints for files whose layout is known, that
// layout read back by the other commands, and the files and hints it
// refuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include "layout/codec/field_codec.h"
#include "layout/codec/field_value.h"
#include "layout/codec/layout_parser.h"
#include "layout/codec/record_layout.h"
#include "tests/q9dos/q9dos_fixture.h"

namespace q9dos {

namespace fs = std::filesystem;

namespace {

class Guess : public Q9dos {
 protected:
  void CopyExample() {
    const fs::path examples = fs::path(Q9_SOURCE_DIR) / "examples";
    fs::copy_file(examples / "customers.dat", dir_ / "customers.dat");
    fs::copy_file(examples / "customers.layout", dir_ / "customers.layout");
  }
};

RecordLayout Parsed(const std::string& text) {
  ParsedLayout parsed = ParseLayout(text, "guess output");
  EXPECT_EQ(parsed.error, "");
  if (!parsed.error.empty()) return RecordLayout(ParseLayout("X byte\n", "x").descriptor);
  return RecordLayout(std::move(parsed.descriptor));
}

// The share of the record's bytes that lie in a guessed field of the true
// field's offset, size and type (an unsigned integer standing for a signed
// one of the same size: the bytes of non-negative values cannot tell).
double BytesGuessedRight(const RecordLayout& truth, const RecordLayout& guess) {
  uint64_t right = 0;
  for (size_t t : truth.OwnedColumns()) {
    const Column& want = truth.Columns()[t];
    for (const Column& got : guess.Columns()) {
      const std::string a = DescribeFieldType(want.field),
                        b = DescribeFieldType(got.field);
      const bool same_type = a == b || (a == "SHORT" && b == "USHORT") ||
                             (a == "LONG" && b == "ULONG") ||
                             (a == "DATE" && b == "ULONG") ||
                             (a.rfind("PACKED", 0) == 0 && b.rfind("PACKED", 0) == 0);
      if (got.offset == want.offset && got.field.elem_size == want.field.elem_size &&
          same_type)
        right += want.field.elem_size;
    }
  }
  return static_cast<double>(right) / truth.RecordSize();
}

// The whole output is a layout: the preview lines are comments.
TEST_F(Guess, FindsTheExampleLayoutAndItsOutputOpens) {
  CopyExample();
  Outcome o = Run("guess customers.dat");
  ASSERT_EQ(o.status, 0) << o.err;
  const RecordLayout guess = Parsed(o.out);
  EXPECT_EQ(guess.RecordSize(), 150u);
  const RecordLayout truth(LoadLayoutFile((dir_ / "customers.layout").string()));
  EXPECT_GE(BytesGuessedRight(truth, guess), 0.9) << o.out;
  EXPECT_TRUE(Contains(o.out, "ulong                 at 0 ")) << o.out;
  EXPECT_TRUE(Contains(o.out, "packed-decimal(11,2)  at 102 ")) << o.out;
  EXPECT_TRUE(Contains(o.out, "2 decimal places assumed (money)")) << o.out;
  EXPECT_TRUE(Contains(o.out, "# 151  100002  Ann")) << o.out;

  WriteAll(dir_ / "guessed.layout", o.out);
  Outcome check = Run("check customers.dat -l guessed.layout");
  EXPECT_EQ(check.status, 0) << check.out << check.err;
  Outcome exported = Run("export customers.dat -l guessed.layout -o rows.csv");
  EXPECT_EQ(exported.status, 0) << exported.err;
  EXPECT_TRUE(
      Contains(ReadAll(dir_ / "rows.csv"), "\n100002,Ann,Andersen,41 Elm Avenue,"));
}

// A given record length skips the search; pinned fields stay as given and
// the guess fills the bytes around them.
TEST_F(Guess, GivenLengthAndPinnedFieldsAreKept) {
  CopyExample();
  Outcome o =
      Run("guess customers.dat --record-length 150 --preview 0 "
          "--fields \"KEY:ulong@0,NAME:string(28)@4,BAL:packed-decimal(11,2)@102\"");
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_TRUE(Contains(o.out, "record length 150 (given)")) << o.out;
  const RecordLayout guess = Parsed(o.out);
  const int bal = guess.FindColumn("BAL");
  ASSERT_GE(bal, 0) << o.out;
  EXPECT_EQ(guess.Columns()[bal].offset, 102u);
  EXPECT_EQ(DescribeFieldType(guess.Columns()[bal].field), "PACKED DECIMAL(11,2)");
  EXPECT_EQ(guess.Columns()[guess.FindColumn("NAME")].field.elem_size, 28u);
  EXPECT_FALSE(Contains(o.out, "# preview"));
}

TEST_F(Guess, RefusesContradictoryHintsInOneLine) {
  CopyExample();
  const struct {
    const char* fields;
    const char* message;
  } kCases[] = {
      {"ID:ulong@0,X:long@2", "ID (bytes 0..3) overlaps X"},
      {"ID:ulong@148", "beyond the 150-byte record"},
      {"ID:bogus@0", "\"bogus\" is not a type"},
      {"ID:ulong", "is not NAME:TYPE@OFFSET"},
      {"ID:ulong@x", "offset \"x\" is not a number"},
  };
  for (const auto& c : kCases) {
    Outcome o = Run(std::string("guess customers.dat --record-length 150 --fields \"") +
                    c.fields + "\"");
    EXPECT_EQ(o.status, 2) << c.fields;
    EXPECT_EQ(Lines(o.err), 1) << o.err;
    EXPECT_TRUE(Contains(o.err, c.message)) << c.fields << ": " << o.err;
  }
}

// Files without records get one line, never a crash or a hang.
TEST_F(Guess, FilesWithoutStructureSaySo) {
  std::mt19937 random(7);
  std::string noise(100000, '\0');
  for (char& c : noise) c = static_cast<char>(random());
  const struct {
    const char* name;
    std::string bytes;
  } kCases[] = {
      {"empty.dat", ""},
      {"tiny.dat", "abc"},
      {"zeros.dat", std::string(100000, '\0')},
      {"same.dat", std::string(100000, 'A')},
      {"noise.dat", noise},
  };
  for (const auto& c : kCases) {
    WriteAll(dir_ / c.name, c.bytes);
    Outcome o = Run(std::string("guess ") + c.name);
    EXPECT_EQ(o.status, 1) << c.name << ": " << o.out;
    EXPECT_EQ(Lines(o.err), 1) << o.err;
    EXPECT_TRUE(Contains(o.err, "no record structure found")) << c.name << ": " << o.err;
  }
}

// An 8 MB file whose LATE field is zero in every record of its first 4 MB
// and a varying integer after: guess samples the whole file, so it sees an
// integer there, not constant bytes.
TEST_F(Guess, SeesRecordsBeyondTheFirstFourMegabytes) {
  constexpr uint32_t kLength = 20;
  constexpr uint32_t kCount = (8u << 20) / kLength;
  std::string records;
  records.reserve(size_t{kCount} * kLength);
  auto put_ulong = [&records](uint32_t value) {
    for (int k = 0; k < 4; ++k) records += static_cast<char>(value >> (8 * k));
  };
  for (uint32_t i = 0; i < kCount; ++i) {
    put_ulong(i);
    const std::string name = "N" + std::to_string(i * 7 % 1000003);
    records += name + std::string(12 - name.size(), ' ');
    put_ulong(size_t{i} * kLength < (4u << 20) ? 0 : i * 2654435761u);
  }
  WriteAll(dir_ / "late.dat", records);
  records.clear();
  records.shrink_to_fit();

  Outcome o = Run("guess late.dat --record-length 20 --preview 0");
  ASSERT_EQ(o.status, 0) << o.err;
  const RecordLayout guess = Parsed(o.out);
  bool seen = false;
  for (const Column& column : guess.Columns()) {
    if (column.offset != 16) continue;
    seen = true;
    EXPECT_EQ(column.field.elem_size, 4u) << o.out;
    EXPECT_EQ(ValueKindOf(column.field), ValueKind::kInteger) << o.out;
  }
  EXPECT_TRUE(seen) << o.out;
  EXPECT_FALSE(Contains(o.out, "constant")) << o.out;
}

}  // namespace

}  // namespace q9dos
