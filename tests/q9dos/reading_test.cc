// The reading commands of q9dos (dump, export, stat): the modes they open
// files in, the columns they show, short last records, and the output they
// refuse to write.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "host/opcodes.h"
#include "layout/codec/layout_parser.h"
#include "layout/codec/record_layout.h"
#include "layout/session/driver_session.h"
#include "tests/q9dos/q9dos_fixture.h"

namespace q9dos {

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

// Another program that holds a file open through the driver in a given
// mode, as an application that works on the file does.
class HoldingProgram {
 public:
  // The session loads the driver built beside the tests before the file is declared with the item
  // layout's record size and descriptor. The open's error code is kept rather than asserted, so
  // each test states what it expects.
  HoldingProgram(const fs::path& file, uint32_t mode) : session_(Options()) {
    const RecordLayout layout(ParseLayout(kLayout, "item.layout").descriptor);
    // The file stays open in `mode` for as long as this object lives, and that open handle is what
    // the q9dos runs meet.
    file_ = session_.Declare(file.string(), layout.RecordSize(), layout.Descriptor());
    opened_ = file_->Call(OP_OPEN, {mode}).error;
  }
  int OpenError() const { return opened_; }

 private:
  static SessionOptions Options() {
    SessionOptions options;
    options.driver = BuiltFile(kDefaultDriverName);
    return options;
  }

  // Declared before file_, so the session is built first and destroyed after the file it serves.
  DriverSession session_;
  std::unique_ptr<DosFile> file_;
  // 0 when the open succeeded.
  int opened_;
};

// The first word of each line of a dump table's rows: the positions.
std::string TablePositions(const std::string& table) {
  std::istringstream lines(table);
  std::string line, positions;
  for (int n = 0; std::getline(lines, line); ++n) {
    // Skips the header and dash lines, blank lines, and lines that do not start with a digit, such
    // as "record at 88: short record: ..."; a row "30   2   Bo, Jr" adds "30,".
    if (n < 2 || line.empty() || line.find_first_not_of("0123456789") == 0) continue;
    // With no space on the line, find gives npos and the whole line is taken.
    positions += line.substr(0, line.find(' ')) + ",";
  }
  return positions;
}

// The positions of the records of a hex dump ("record at 6 (5 bytes)").
std::string HexPositions(const std::string& dump) {
  std::string positions;
  const std::string mark = "record at ";
  for (size_t at = 0; (at = dump.find(mark, at)) != std::string::npos;
       at += mark.size()) {
    // For "record at 6 (5 bytes)" the space after "6" is followed by " (", which gives "6,"; for
    // "record at 88: short record" it is followed by " s", so the line is skipped.
    const size_t end = dump.find(' ', at + mark.size());
    if (dump.compare(end, 2, " (") != 0) continue;  // a note, not a record
    positions += dump.substr(at + mark.size(), end - at - mark.size()) + ",";
  }
  return positions;
}

// The data file is named four ways: as given, with "./", by a hard link, and, off Windows, by a
// symbolic link. Each must be refused as a usage error (status 2) in one line, with items.dat left
// as it was.
TEST_F(Q9dos, ExportRefusesAnOutputThatIsItsDataFile) {
  MakeItems();
  const std::string before = ReadAll(dir_ / "items.dat");
  std::vector<std::string> outputs = {"items.dat", "./items.dat", "hard.dat"};
  fs::create_hard_link(dir_ / "items.dat", dir_ / "hard.dat");
#if !defined(_WIN32)
  fs::create_symlink("items.dat", dir_ / "soft.dat");
  outputs.push_back("soft.dat");
#endif
  for (const std::string& output : outputs) {
    for (const char* format : {"csv", "json"}) {
      Outcome o = Run("export items.dat -l item.layout -f " + std::string(format) +
                      " -o " + output);
      EXPECT_EQ(o.status, 2) << output;
      EXPECT_TRUE(
          Contains(o.err, "q9dos: -o " + output + " is the data file items.dat itself"))
          << o.err;
      EXPECT_TRUE(Contains(o.err, "(see q9dos export --help)")) << o.err;
      EXPECT_EQ(Lines(o.err), 1) << o.err;
      EXPECT_EQ(ReadAll(dir_ / "items.dat"), before) << output;
    }
  }
  Outcome elsewhere = Run("export items.dat -l item.layout -o rows.csv");
  EXPECT_EQ(elsewhere.status, 0) << elsewhere.err;
  // Exporting to another file gives back exactly the CSV the records were imported from.
  EXPECT_EQ(ReadAll(dir_ / "rows.csv"), kCsv);
}

// The other inputs of the commands that write files: a layout, the rows of
// an import, a script. Each is refused before anything is written.
TEST_F(Q9dos, NoCommandWritesAFileItReads) {
  // The refusal names the input by the name given on the command line, even when the output is its
  // other name: "-o ./linked.layout" is refused as "the layout item.layout", so inputs are matched
  // by file, not by name.
  MakeItems();
  WriteAll(dir_ / "ops.txt", "open\nclose\n");
  fs::create_hard_link(dir_ / "item.layout", dir_ / "linked.layout");
  const struct {
    const char* args;
    const char* refused;  // the file that the message names as an input
  } kCases[] = {
      {"export items.dat -l item.layout -o item.layout", "is the layout item.layout"},
      {"export items.dat -l item.layout -o ./linked.layout", "is the layout item.layout"},
      {"export items.dat -l linked.layout -o item.layout -f json",
       "is the layout linked.layout"},
      {"import items.csv -l item.layout --from items.csv --append",
       "is the input --from items.csv"},
      {"import item.layout -l item.layout --from items.csv --replace",
       "is the layout item.layout"},
      {"run ops.txt --file ops.txt -l item.layout", "is the script ops.txt"},
      {"run ops.txt --file linked.layout -l item.layout", "is the layout item.layout"},
  };
  // Taken after MakeItems and compared after every case, so a command that wrote before refusing
  // fails the test.
  const std::string layout = ReadAll(dir_ / "item.layout");
  const std::string csv = ReadAll(dir_ / "items.csv");
  for (const auto& c : kCases) {
    Outcome o = Run(c.args);
    EXPECT_EQ(o.status, 2) << c.args;
    EXPECT_TRUE(Contains(o.err, c.refused)) << c.args << ": " << o.err;
    EXPECT_TRUE(Contains(o.err, "nothing was written")) << o.err;
    EXPECT_EQ(ReadAll(dir_ / "item.layout"), layout) << c.args;
    EXPECT_EQ(ReadAll(dir_ / "items.csv"), csv) << c.args;
    EXPECT_EQ(ReadAll(dir_ / "ops.txt"), "open\nclose\n") << c.args;
  }
}

// A short last record (the file's size no multiple of the record length)
// is the first record read backward, and the ones before it keep in step:
// backward gives the forward records in reverse.
TEST_F(Q9dos, DumpBackwardFromAShortLastRecordGivesTheForwardRecordsReversed) {
  MakeItems();
  // Adds 6 bytes after three 29-byte records: a long 7 and "Cy". The file is now 93 bytes, so a
  // fifth record starts at byte 88 with 6 of its 29 bytes.
  WriteAll(dir_ / "items.dat", ReadAll(dir_ / "items.dat") + "\x07\0\0\0Cy"s);
  Outcome forward = Run("dump items.dat -l item.layout");
  Outcome backward = Run("dump items.dat -l item.layout --backward");
  ASSERT_EQ(forward.status, 0) << forward.err;
  ASSERT_EQ(backward.status, 0) << backward.err;
  // Positions are 1-based byte offsets, 1 + 29 × n: 1, 30, 59, 88.
  EXPECT_EQ(TablePositions(forward.out), "1,30,59,88,");
  EXPECT_EQ(TablePositions(backward.out), "88,59,30,1,");
  EXPECT_TRUE(Contains(backward.out, "\n88   7   Cy")) << backward.out;
  EXPECT_TRUE(Contains(backward.out, "record at 88: short record: 6 of 29 bytes"))
      << backward.out;

  // 12 bytes at record length 5: whole records at 1 and 6, and a 2-byte short one at 11.
  WriteAll(dir_ / "raw.dat", "ABCDEFGHIJ\x01\x02");
  const struct {
    const char* args;
    const char* positions;
  } kRaw[] = {
      {"", "1,6,11,"},
      {"--backward", "11,6,1,"},
      {"--backward --count 2", "11,6,"},
      {"--backward --from 6", "6,1,"},
  };
  for (const auto& c : kRaw) {
    Outcome o = Run(std::string("dump raw.dat --record-length 5 ") + c.args);
    ASSERT_EQ(o.status, 0) << c.args << ": " << o.err;
    EXPECT_EQ(HexPositions(o.out), c.positions) << c.args << "\n" << o.out;
  }
  WriteAll(dir_ / "empty.dat", "");
  // An empty file read backward prints nothing and still succeeds.
  Outcome empty = Run("dump empty.dat --record-length 5 --backward");
  EXPECT_EQ(empty.status, 0) << empty.err;
  EXPECT_EQ(empty.out, "");
}

// The reading commands open the file shared and read-only, so that they
// work while an application has it open to write, and say so when the
// application keeps others out.
TEST_F(Q9dos, ReadingCommandsWorkBesideAProgramThatWritesTheFile) {
  MakeItems();
  // 0x42 is access 2 (mode AND 3) with sharing 0x40, the shared mode that the refusal messages
  // below name.
  HoldingProgram writer(dir_ / "items.dat", 0x42);
  ASSERT_EQ(writer.OpenError(), 0);

  Outcome dump = Run("dump items.dat -l item.layout");
  EXPECT_EQ(dump.status, 0) << dump.err;
  EXPECT_TRUE(Contains(dump.out, "\n30   2   Bo, Jr")) << dump.out;
  Outcome exported = Run("export items.dat -l item.layout");
  EXPECT_EQ(exported.status, 0) << exported.err;
  EXPECT_EQ(exported.out, kCsv);
  Outcome stat = Run("stat items.dat -l item.layout");
  EXPECT_EQ(stat.status, 0) << stat.err;
  EXPECT_TRUE(Contains(stat.out, "records        3\n")) << stat.out;
  // The sql command is not in every build, so this part runs only when sql --help succeeds.
  if (Run("sql --help").status == 0) {
    Outcome sql =
        Run("sql -t i=items.dat:item.layout \"SELECT count(*), max(QTY) FROM i\"");
    EXPECT_EQ(sql.status, 0) << sql.err;
    // 65535 is QTY of the second row of kCsv.
    EXPECT_TRUE(Contains(sql.out, "\n3         65535")) << sql.out;
  }

  // The named modes, and --mode, as they meet the writer's 0x42.
  const struct {
    const char* mode;
    bool works;
    const char* hint;
  } kModes[] = {
      {"--read-only", true, ""},
      {"--shared", true, ""},
      {"--mode 0x40", true, ""},
      {"--mode 66", true, ""},
      {"--exclusive", false,
       "open mode 0x12 wants the file to itself; --shared writes beside"},
      {"--mode 0x20", false,
       "open mode 0x20 keeps others from writing; --read-only reads beside"},
  };
  for (const auto& c : kModes) {
    Outcome o = Run("dump items.dat -l item.layout -f csv " + std::string(c.mode));
    if (c.works) {
      EXPECT_EQ(o.status, 0) << c.mode << ": " << o.err;
      EXPECT_EQ(o.out, kCsv) << c.mode;
      continue;
    }
    // A refusal by the other program is a run failure (status 1), not a usage error (2), and it
    // fits in one line naming error 32.
    EXPECT_EQ(o.status, 1) << c.mode;
    EXPECT_TRUE(Contains(o.err, "q9dos: items.dat: the file is open in another program"))
        << o.err;
    EXPECT_TRUE(Contains(o.err, c.hint)) << c.mode << ": " << o.err;
    EXPECT_TRUE(Contains(o.err, "error 32 (sharing violation")) << o.err;
    EXPECT_EQ(Lines(o.err), 1) << o.err;
  }
}

TEST_F(Q9dos, ReadingBesideAProgramThatHasTheFileToItselfSaysSo) {
  MakeItems();
  // 0x12, the mode --exclusive asks for: every reading command must fail with the same full
  // message and write no rows.
  HoldingProgram owner(dir_ / "items.dat", 0x12);
  ASSERT_EQ(owner.OpenError(), 0);
  for (const char* command : {"dump", "export", "stat"}) {
    Outcome o = Run(std::string(command) + " items.dat -l item.layout");
    EXPECT_EQ(o.status, 1) << command;
    EXPECT_EQ(
        o.err,
        "q9dos: items.dat: the file is open in another program that lets no one else "
        "read "
        "it; it must close the file, or open it shared (0x40 or 0x42), first: error 32 "
        "(sharing violation or lock held by another process)\n")
        << command;
    EXPECT_EQ(o.out, "") << command;
  }
}

// Digits without 0x are read as decimal even with a leading zero, so "042" is 0x2A like "42". 0x43
// fails because 0x43 AND 3 = 3, and 0x50 fails because 0x50 AND 0xF0 = 0x50 is not one of the
// listed sharing values. 0x140 passes: access 0, sharing 0x40.
TEST_F(Q9dos, OpenModesAreCheckedAndTheNamedOnesExcludeEachOther) {
  MakeItems();
  const struct {
    const char* options;
    int status;
    const char* message;
  } kCases[] = {
      {"--mode 42", 2,
       "--mode 42 is decimal 42 (0x2A), not an open mode (did you mean 0x42?)"},
      {"--mode 042", 2,
       "--mode 042 is decimal 042 (0x2A), not an open mode (did you mean 0x042?)"},
      {"--mode 4", 2,
       "--mode 4 is decimal 4 (0x04), not an open mode; give it in hexadecimal"},
      {"--mode 0x43", 2,
       "--mode 0x43 is no open mode: the access (mode AND 3) must be 0, 1 or 2"},
      {"--mode 0x50", 2, "the sharing (mode AND 0xF0) 0x00, 0x10, 0x20, 0x30 or 0x40"},
      {"--mode 0x", 2, "--mode \"0x\" is not a 32-bit number"},
      {"--mode 0x100000000", 2, "--mode \"0x100000000\" is not a 32-bit number"},
      {"--mode 0x20", 0, ""},
      {"--mode 0x140", 0, ""},  // bits the runtime ignores, for those who try them
      {"--mode 0", 0, ""},
      {"--shared --exclusive", 2, "--shared excludes --exclusive"},
      {"--read-only --mode 0x40", 2, "--mode excludes --read-only"},
  };
  for (const auto& c : kCases) {
    Outcome o = Run("stat items.dat -l item.layout " + std::string(c.options));
    EXPECT_EQ(o.status, c.status) << c.options << ": " << o.err;
    EXPECT_TRUE(Contains(o.err, c.message)) << c.options << ": " << o.err;
    // Every refusal is a single line on stderr that points to stat --help, with nothing on stdout.
    if (c.status != 0) {
      EXPECT_TRUE(Contains(o.err, "(see q9dos stat --help)")) << o.err;
      EXPECT_EQ(Lines(o.err), 1) << o.err;
      EXPECT_EQ(o.out, "") << c.options;
    }
  }
}

// Names match without regard to case and with "_" for ".", as in qty, name_first and Id. A group
// name ("name") stands for its members in order. CODE lies over QTY, so it shows QTY 3 as its
// little-endian bytes, hex:0300.
TEST_F(Q9dos, ColumnsAreShownInTheOrderGivenInEveryFormat) {
  MakeItems();
  const struct {
    const char* command;
    const char* expected;
  } kCases[] = {
      {"dump items.dat -l item.layout -c QTY,NAME.FIRST,ID",
       "POS  QTY    NAME.FIRST  ID\n---  -----  ----------  --\n1    3      Ann         "
       "1\n"
       "30   65535  Bo, Jr      2\n59   0                  3\n"},
      {"dump items.dat -l item.layout -f csv -c qty,name_first,Id",
       "QTY,NAME.FIRST,ID\r\n3,Ann,1\r\n65535,\"Bo, Jr\",2\r\n0,,3\r\n"},
      {"dump items.dat -l item.layout -f json -c QTY,name,CODE -n 1",
       "{\"QTY\":3,\"NAME.FIRST\":\"Ann\",\"NAME.LAST\":\"Lee\",\"CODE\":\"hex:0300\"}"
       "\n"},
      {"export items.dat -l item.layout -c FLAG,NAME.LAST",
       "FLAG,NAME.LAST\r\n0,Lee\r\n1,Kim\r\n255,Ng\r\n"},
      {"export items.dat -l item.layout -f json -c price,NAME_LAST",
       "{\"PRICE\":\"12.50\",\"NAME.LAST\":\"Lee\"}\n{\"PRICE\":\"-0.75\",\"NAME.LAST\":"
       "\"Kim\"}\n"
       "{\"PRICE\":\"99999.99\",\"NAME.LAST\":\"Ng\"}\n"},
  };
  for (const auto& c : kCases) {
    Outcome o = Run(c.command);
    EXPECT_EQ(o.status, 0) << c.command << ": " << o.err;
    EXPECT_EQ(o.out, c.expected) << c.command;
  }
}

// The SQL names of columns (NAME_FIRST) name the same columns as the
// layout's (NAME.FIRST), so that rows the sql command writes import back.
TEST_F(Q9dos, RowsWrittenWithSqlColumnNamesImportBack) {
  // Skips the test, rather than failing it, when the sql command is not built in.
  if (Run("sql --help").status != 0)
    GTEST_SKIP() << "q9dos built without its sql command";
  MakeItems();
  Outcome sql =
      Run("sql -t i=items.dat:item.layout -f csv "
          "\"SELECT ID, NAME_FIRST, name_last, PRICE, QTY, RATE, FLAG FROM i\"");
  ASSERT_EQ(sql.status, 0) << sql.err;
  // CSV lines end in "\r\n", and cutting at '\n' leaves the "\r" on the header.
  ASSERT_EQ(sql.out.substr(0, sql.out.find('\n')),
            "ID,NAME_FIRST,NAME_LAST,PRICE,QTY,RATE,FLAG\r");
  WriteAll(dir_ / "sql.csv", sql.out);
  Outcome back = Run("import copy.dat -l item.layout --from sql.csv --create");
  ASSERT_EQ(back.status, 0) << back.err;
  // The import must give back the data file byte for byte, so the SQL names name the same columns
  // as the layout's.
  EXPECT_EQ(ReadAll(dir_ / "copy.dat"), ReadAll(dir_ / "items.dat"));
}

TEST_F(Q9dos, AnUnknownColumnSuggestsTheNearestName) {
  MakeItems();
  const struct {
    const char* command;
    const char* message;
  } kCases[] = {
      {"dump items.dat -l item.layout -c ID,NAME.FRIST",
       "--columns: \"NAME.FRIST\" is not a field of the layout (did you mean "
       "NAME.FIRST?)"},
      {"dump items.dat -l item.layout -f csv -c PRISE", "(did you mean PRICE?)"},
      {"export items.dat -l item.layout -c NAMES", "(did you mean NAME?)"},
      {"export items.dat -l item.layout -c WAREHOUSE",
       "\"WAREHOUSE\" is not a field of the layout (see q9dos export --help)"},
      {"dump items.dat --record-length 30 -c ID",
       "--columns needs a --layout with fields"},
      {"dump items.dat -l item.layout -f hex -c ID",
       "--columns applies to table, csv and json"},
  };
  // Each bad column is a usage error caught before the file is opened, so no driver error (87) may
  // show. The message is one line ending in a --help pointer.
  for (const auto& c : kCases) {
    Outcome o = Run(c.command);
    EXPECT_EQ(o.status, 2) << c.command;
    EXPECT_TRUE(Contains(o.err, c.message)) << c.command << ": " << o.err;
    EXPECT_TRUE(Contains(o.err, "--help)")) << o.err;
    EXPECT_FALSE(Contains(o.err, "error 87")) << o.err;
    EXPECT_EQ(Lines(o.err), 1) << o.err;
    EXPECT_EQ(o.out, "") << c.command;
  }
}

TEST_F(Q9dos, ExportLeavesOutAShortLastRecordUnlessAsked) {
  MakeItems();
  // The same 6-byte short record as above, at position 88.
  WriteAll(dir_ / "items.dat", ReadAll(dir_ / "items.dat") + "\x07\0\0\0Cy"s);
  Outcome left = Run("export items.dat -l item.layout");
  ASSERT_EQ(left.status, 0) << left.err;
  // The short record is left out: stdout holds exactly the three imported rows, and the warning
  // and the count go to stderr.
  EXPECT_EQ(left.out, kCsv);
  EXPECT_EQ(
      left.err,
      "q9dos: warning: items.dat: the last record (at 88) has 6 of 29 bytes; it is left "
      "out (--include-short exports it filled up)\n"
      "exported 3 records to standard output\n");

  Outcome kept = Run("export items.dat -l item.layout --include-short -o rows.csv");
  ASSERT_EQ(kept.status, 0) << kept.err;
  // With -o, the count goes to stdout and only the warning stays on stderr.
  EXPECT_EQ(kept.out, "exported 4 records to rows.csv\n");
  EXPECT_TRUE(Contains(kept.err, "it is exported filled up as a whole record"))
      << kept.err;
  EXPECT_EQ(Lines(kept.err), 1) << kept.err;
  // The missing 23 bytes are filled with zeros, which read as an empty LAST, 0.00, 0, 0 and 0.
  EXPECT_EQ(ReadAll(dir_ / "rows.csv"), std::string(kCsv) + "7,Cy,,0.00,0,0,0\r\n");
}

TEST_F(Q9dos, ExportReportsTheRecordsItWroteBesideTheRows) {
  MakeItems();
  Outcome to_stdout = Run("export items.dat -l item.layout -f json");
  ASSERT_EQ(to_stdout.status, 0) << to_stdout.err;
  EXPECT_EQ(Lines(to_stdout.out), 3);
  // The count goes to stderr when the rows take stdout.
  EXPECT_EQ(to_stdout.err, "exported 3 records to standard output\n");

  Outcome to_file = Run("export items.dat -l item.layout -o rows.csv");
  ASSERT_EQ(to_file.status, 0) << to_file.err;
  EXPECT_EQ(to_file.out, "exported 3 records to rows.csv\n");
  EXPECT_EQ(to_file.err, "");

  WriteAll(dir_ / "empty.dat", "");
  Outcome none = Run("export empty.dat -l item.layout");
  ASSERT_EQ(none.status, 0) << none.err;
  // An empty file still gets the CSV header line.
  EXPECT_EQ(none.out, "ID,NAME.FIRST,NAME.LAST,PRICE,QTY,RATE,FLAG\r\n");
  EXPECT_EQ(none.err, "exported 0 records to standard output\n");
}

TEST_F(Q9dos, StatWithoutALayoutListsTheLengthsThatMakeWholeRecords) {
  MakeItems();
  const struct {
    std::string bytes;
    const char* lengths;
  } kCases[] = {
      {ReadAll(dir_ / "items.dat"),
       "lengths        1 3 29 87 make whole records (lengths up to 4096 listed)\n"},
      {std::string(8209, 'x'),  // a prime
       "lengths        1 make whole records"},
      {std::string(8192, 'x'),
       "lengths        1 2 4 8 16 32 64 128 256 512 1024 2048 4096 make whole records"},
      {"", "lengths        any (the file is empty)\n"},
  };
  for (const auto& c : kCases) {
    WriteAll(dir_ / "some.dat", c.bytes);
    Outcome o = Run("stat some.dat");
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_TRUE(
        Contains(o.out, "size           " + std::to_string(c.bytes.size()) + " bytes\n"))
        << o.out;
    EXPECT_TRUE(Contains(o.out, "record length  not given (--record-length or --layout"))
        << o.out;
    EXPECT_TRUE(Contains(o.out, c.lengths)) << o.out;
    // Without a record length no record count is printed at all.
    EXPECT_FALSE(Contains(o.out, "records        ")) << o.out;
  }
}

}  // namespace

}  // namespace q9dos
