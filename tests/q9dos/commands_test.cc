// Runs the built q9dos on files in a fresh folder and checks its output
// and exit status.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/q9dos/q9dos_fixture.h"

namespace q9dos {

namespace fs = std::filesystem;

namespace {

// The registration record must name the driver and list entries with their numbers, with nothing
// written to stderr.
TEST_F(Q9dos, InfoShowsTheRegistrationRecord) {
  Outcome o = Run("info");
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_TRUE(Contains(o.out, "driver        DOS\n")) << o.out;
  EXPECT_TRUE(Contains(o.out, "36 supported")) << o.out;
  EXPECT_TRUE(Contains(o.out, "OP_NEXT 24")) << o.out;
  EXPECT_TRUE(Contains(o.out, "18 supported")) << o.out;
  EXPECT_TRUE(Contains(o.out, "PACKED DECIMAL 10")) << o.out;
  EXPECT_EQ(o.err, "");
}

TEST_F(Q9dos, ImportThenExportGivesTheSameRowsAndImportGivesTheSameBytes) {
  MakeItems();
  EXPECT_EQ(fs::file_size(dir_ / "items.dat"), 3 * kRecordLength);
  // The CSV export must match kCsv exactly; it then serves as the input to import.
  Outcome csv = Run("export items.dat --layout item.layout --format csv");
  ASSERT_EQ(csv.status, 0) << csv.err;
  EXPECT_EQ(csv.out, kCsv);

  WriteAll(dir_ / "again.csv", csv.out);
  // Importing the exported rows into a new file with --create must give back items.dat byte for
  // byte.
  Outcome back = Run("import copy.dat --layout item.layout --from again.csv --create");
  ASSERT_EQ(back.status, 0) << back.err;
  EXPECT_EQ(ReadAll(dir_ / "copy.dat"), ReadAll(dir_ / "items.dat"));

  Outcome json =
      Run("export items.dat --layout item.layout --format json -o items.jsonl");
  ASSERT_EQ(json.status, 0) << json.err;
  EXPECT_TRUE(
      Contains(ReadAll(dir_ / "items.jsonl"),
               R"({"ID":2,"NAME.FIRST":"Bo, Jr","NAME.LAST":"Kim","PRICE":"-0.75",)"
               R"("QTY":65535,"RATE":0.125,"FLAG":1})"));
  // No -f is given here, so import has to take the JSON lines file as it is and still reproduce
  // every byte.
  back = Run("import copy2.dat --layout item.layout --from items.jsonl --create");
  ASSERT_EQ(back.status, 0) << back.err;
  EXPECT_EQ(ReadAll(dir_ / "copy2.dat"), ReadAll(dir_ / "items.dat"));
}

// The shipped example survives an export and an import back byte for byte,
// through either format, as scripts/demo shows with cmp.
TEST_F(Q9dos, ExampleFileComesBackByteForByte) {
  const fs::path examples = fs::path(Q9_SOURCE_DIR) / "examples";
  fs::copy_file(examples / "customers.dat", dir_ / "customers.dat");
  fs::copy_file(examples / "customers.layout", dir_ / "customers.layout");
  const std::string original = ReadAll(dir_ / "customers.dat");
  // The example holds 2500 records of 150 bytes.
  ASSERT_EQ(original.size(), 2500u * 150u);
  for (const char* rows : {"rows.csv", "rows.json"}) {
    // The format is taken from the output name's extension: "rows.csv" gives ".csv", and dropping
    // the dot leaves "csv".
    const std::string format = fs::path(rows).extension().string().substr(1);
    Outcome out = Run("export customers.dat -l customers.layout --format " + format +
                      " -o " + rows);
    ASSERT_EQ(out.status, 0) << out.err;
    Outcome in =
        Run(std::string("import copy.dat -l customers.layout --create --from ") + rows);
    ASSERT_EQ(in.status, 0) << in.err;
    EXPECT_EQ(in.out, "imported 2500 records into copy.dat\n");
    const std::string copy = ReadAll(dir_ / "copy.dat");
    // Comparing both full ranges catches a copy that is shorter or longer, not just one with
    // different bytes; the message gives the first differing byte, counted from 1.
    const auto differ =
        std::mismatch(original.begin(), original.end(), copy.begin(), copy.end());
    EXPECT_TRUE(differ.first == original.end() && differ.second == copy.end())
        << rows << ": copy.dat (" << copy.size()
        << " bytes) differs from customers.dat at byte "
        << differ.first - original.begin() + 1;
    // Removing the copy lets the next format's --create start again with no file.
    fs::remove(dir_ / "copy.dat");
  }
}

TEST_F(Q9dos, ImportAppendsOrReplaces) {
  MakeItems();
  // Appending the three rows of items.csv doubles the file to six records; --replace then brings
  // it back to three.
  ASSERT_EQ(Run("import items.dat -l item.layout --from items.csv --append").status, 0);
  EXPECT_EQ(fs::file_size(dir_ / "items.dat"), 6 * kRecordLength);
  ASSERT_EQ(Run("import items.dat -l item.layout --from items.csv --replace").status, 0);
  EXPECT_EQ(fs::file_size(dir_ / "items.dat"), 3 * kRecordLength);
}

// A failed import names the line and field and leaves the target as it was.
TEST_F(Q9dos, ImportOfABadValueChangesNothing) {
  MakeItems();
  const std::string before = ReadAll(dir_ / "items.dat");
  const struct {
    const char* csv;
    const char* message;
  } kCases[] = {
      {"ID,QTY\n1,2\n2,65536\n",
       "items2.csv:3: field QTY (USHORT): \"65536\" is outside 0..65535"},
      {"ID,NAME.FIRST\n1,Alexandra\n",
       "items2.csv:2: field NAME.FIRST (STRING(8)): \"Alexandra\" is longer than 8"},
      {"ID,PRICE\n1,1.234\n",
       "items2.csv:2: field PRICE (PACKED DECIMAL(7,2)): \"1.234\" has more than 2 "
       "decimal places"},
      {"ID,WHAT\n1,2\n", "items2.csv:1: \"WHAT\" is not a field of the layout"},
      {"ID,CODE\n1,hex:0102\n", "field CODE lies over another field"},
      {"ID,QTY\n1\n", "items2.csv: line 2: 1 values for 2 columns"},
      {"ID,QTY\n1,\"2\n", "items2.csv: line 2:"},
  };
  for (const auto& c : kCases) {
    WriteAll(dir_ / "items2.csv", c.csv);
    // Each bad input is tried in both modes, and each must fail with error 13 on one line and
    // leave items.dat's bytes untouched.
    for (const char* mode : {" --replace", " --append"}) {
      Outcome o =
          Run(std::string("import items.dat -l item.layout --from items2.csv") + mode);
      EXPECT_EQ(o.status, 1) << c.csv;
      EXPECT_TRUE(Contains(o.err, c.message)) << o.err;
      EXPECT_TRUE(Contains(o.err, "error 13 (invalid data)")) << o.err;
      EXPECT_EQ(Lines(o.err), 1) << o.err;
      EXPECT_EQ(ReadAll(dir_ / "items.dat"), before) << c.csv;
    }
  }
  // Only the files made before the loop, plus items2.csv, may remain; a seventh entry would mean
  // import left a work file behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 7)
      << "no work file left behind";
}

TEST_F(Q9dos, DumpReadsForwardAndBackward) {
  MakeItems();
  Outcome all = Run("dump items.dat --layout item.layout");
  ASSERT_EQ(all.status, 0) << all.err;
  EXPECT_TRUE(Contains(all.out, "POS  ID  NAME.FIRST  NAME.LAST  PRICE     QTY    CODE"))
      << all.out;
  EXPECT_TRUE(
      Contains(all.out, "\n30   2   Bo, Jr      Kim        -0.75     65535  hex:ffff"))
      << all.out;
  // Only three records are shown, yet the table output runs to five lines.
  EXPECT_EQ(Lines(all.out), 5);

  const struct {
    const char* args;
    const char* ids;
  } kCases[] = {
      {"", "1,2,3,"},        {"--backward", "3,2,1,"},
      {"--from 30", "2,3,"}, {"--from 30 --backward", "2,1,"},
      {"--count 2", "1,2,"}, {"--backward --count 1", "3,"},
  };
  for (const auto& c : kCases) {
    Outcome o = Run(std::string("dump items.dat -l item.layout --format json ") + c.args);
    ASSERT_EQ(o.status, 0) << o.err;
    std::string ids;
    // Takes the single character after each {"ID": and so relies on every ID here being one digit.
    for (size_t at = 0; (at = o.out.find("{\"ID\":", at)) != std::string::npos; at += 6)
      ids += o.out.substr(at + 6, 1) + ",";
    EXPECT_EQ(ids, c.ids) << c.args;
  }
}

TEST_F(Q9dos, DumpShowsRawRecordsAndAShortLastRecord) {
  // Twelve bytes with 5-byte records give full records at positions 1 and 6 and a 2-byte short
  // record at 11; the record at 6 is FGHIJ, bytes 46 to 4a.
  WriteAll(dir_ / "raw.dat", "ABCDEFGHIJ\x01\x02");
  Outcome o = Run("dump raw.dat --record-length 5");
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_TRUE(Contains(o.out, "record at 6 (5 bytes)\n  0000  46 47 48 49 4a")) << o.out;
  EXPECT_TRUE(Contains(o.out, "record at 11 (2 bytes)\n  0000  01 02 ")) << o.out;
  EXPECT_TRUE(Contains(o.out, "record at 11: short record: 2 of 5 bytes")) << o.out;

  Outcome s = Run("stat raw.dat --record-length 5");
  ASSERT_EQ(s.status, 0) << s.err;
  EXPECT_TRUE(Contains(s.out, "size           12 bytes")) << s.out;
  // stat counts only the two full records and reports the short remainder on its own line.
  EXPECT_TRUE(Contains(s.out, "records        2\n")) << s.out;
  EXPECT_TRUE(Contains(s.out, "last record    short: 2 of 5 bytes at position 11"))
      << s.out;
}

TEST_F(Q9dos, StatShowsTheDriversViewOfTheFields) {
  MakeItems();
  Outcome o = Run("--options /FILEBUFFERS=4 stat items.dat -l item.layout");
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_TRUE(Contains(o.out, "records        3\n")) << o.out;
  EXPECT_TRUE(Contains(o.out, "options        /FILEBUFFERS=4\n")) << o.out;
  EXPECT_TRUE(Contains(o.out, "fields         9\n")) << o.out;
  EXPECT_TRUE(Contains(o.out, "2  NAME     GROUP")) << o.out;
  EXPECT_TRUE(Contains(o.out, "3    FIRST  STRING(8)")) << o.out;
  // CODE is a 2-byte BINARY field that reads the same bytes as QTY, which is why QTY 65535 dumps
  // as CODE hex:ffff.
  EXPECT_TRUE(Contains(
      o.out, "7  CODE     BINARY(2)            22      2     0                  #6\n"))
      << o.out;
}

// What the global options declare, as the driver reports it back.
TEST_F(Q9dos, StatShowsTheDeclarationTheOptionsMake) {
  MakeItems();
  const struct {
    const char* options;
    const char* declared;
  } kCases[] = {
      {"",
       "options        (none)\n"
       "owner          (none)\n"
       "may create     no\n"
       "OEM text       no\n"},
      {"--options /FILEBUFFERS=4 --owner \"Ann Lee\" --oem --create-allowed",
       "options        /FILEBUFFERS=4\n"
       "owner          Ann Lee\n"
       "may create     yes\n"
       "OEM text       yes\n"},
      {"--owner=clerk --options=/QUICKSCAN=ON",
       "options        /QUICKSCAN=ON\n"
       "owner          clerk\n"
       "may create     no\n"
       "OEM text       no\n"},
  };
  // The first case gives no options, so every declared item reads as none or no; the third shows
  // the --name=value form is accepted too.
  for (const auto& c : kCases) {
    Outcome o = Run(std::string(c.options) + " stat items.dat -l item.layout");
    ASSERT_EQ(o.status, 0) << c.options << "\n" << o.err;
    EXPECT_TRUE(Contains(o.out, c.declared)) << c.options << "\n" << o.out;
  }
}

// With --oem the file holds text in the OEM character set and the host's
// record in the ANSI one: e-acute is 0x82 on file and 0xE9 in the record.
TEST_F(Q9dos, OemDeclarationConvertsTextOnTheWayInAndOut) {
  WriteAll(dir_ / "accents.csv",
           "ID,NAME.FIRST,NAME.LAST\r\n1,hex:52e96e6520202020,Ann\r\n");
  const struct {
    const char* options;
    const char* on_file;  // NAME.FIRST
  } kCases[] = {
      {"--oem", "R\x82ne    "},
      {"", "R\xe9ne    "},
  };
  for (const auto& c : kCases) {
    Outcome in = Run(std::string(c.options) +
                     " import accents.dat -l item.layout --from accents.csv --create");
    ASSERT_EQ(in.status, 0) << c.options << "\n" << in.err;
    // Bytes 4 to 11 of the new file are the first record's NAME.FIRST; only with --oem is 0xE9
    // stored as 0x82.
    EXPECT_EQ(ReadAll(dir_ / "accents.dat").substr(4, 8), c.on_file) << c.options;
    Outcome out =
        Run(std::string(c.options) + " export accents.dat -l item.layout --format csv");
    ASSERT_EQ(out.status, 0) << c.options << "\n" << out.err;
    // Either way the export converts back and gives the same hex the CSV supplied.
    EXPECT_TRUE(Contains(out.out, "\r\n1,hex:52e96e6520202020,Ann,")) << c.options << "\n"
                                                                      << out.out;
    fs::remove(dir_ / "accents.dat");
  }
}

// q9dos --help and COMMAND --help list the commands and every option.
TEST_F(Q9dos, HelpListsTheCommandsAndTheirOptions) {
  const struct {
    const char* args;
    std::vector<const char*> listed;
  } kCases[] = {
      {"--help",
       {"\n  info ", "\n  dump ", "\n  export ", "\n  import ", "\n  stat ", "\n  run ",
        "\n  --driver ", "\n  --mode ", "\n  --shared ", "\n  --exclusive ",
        "\n  --read-only ", "\n  --owner ", "\n  --options ", "\n  --oem ",
        "\n  --create-allowed "}},
      {"info --help", {"the driver's registration record"}},
      {"dump --help",
       {"\n  FILE ", "\n  -l,--layout ", "\n  --record-length ", "\n  -f,--format ",
        "\n  --from ", "\n  -n,--count ", "\n  -c,--columns ", "\n  -b,--backward "}},
      {"export --help",
       {"\n  FILE ", "\n  -l,--layout ", "\n  -f,--format ", "\n  -o,--output ",
        "\n  -c,--columns ", "\n  --include-short "}},
      {"import --help",
       {"\n  FILE ", "\n  -l,--layout ", "\n  --from ", "\n  -f,--format ",
        "\n  --append ", "\n  --replace ", "\n  --create ", "\n  --allow-empty ",
        "\n  --clear-missing ", "\n  --force "}},
      {"stat --help", {"\n  FILE ", "\n  -l,--layout ", "\n  --record-length "}},
      {"run --help", {"\n  SCRIPT ", "\n  --file ", "\n  -l,--layout "}},
  };
  for (const auto& c : kCases) {
    Outcome o = Run(c.args);
    EXPECT_EQ(o.status, 0) << c.args << "\n" << o.err;
    EXPECT_EQ(o.err, "") << c.args;
    // Each expected entry starts a line indented by two spaces, so a name mentioned only inside
    // some other text does not count.
    for (const char* item : c.listed)
      EXPECT_TRUE(Contains(o.out, item)) << c.args << ": " << item << "\n" << o.out;
  }
}

TEST_F(Q9dos, RunPrintsEachOperationsResult) {
  MakeItems();
  const std::string script =
      "open            # the global --mode or 0x42\n"
      "records\n"
      "get 30\n"
      "pointer\n"
      "set\n"
      "next\n"
      "next\n"
      "next\n"
      "next\n"
      "send FILEBUFFERS\n"
      "prop 29458 0\n"
      "clear_record\n"
      "add ID=4 NAME.FIRST=\"Di Ann\" QTY=9\n"
      "records\n"
      "close\n";
  // The OP_NEXT at the end fails; --keep-going runs the rest, and the run
  // still fails.
  Outcome o = Run("run --keep-going --file items.dat -l item.layout", script);
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err,
            "q9dos: stdin: 1 line failed, the first stdin:9: OP_NEXT: error 33 (end of "
            "file)\n");
  const char* kExpected[] = {
      "1: OP_OPEN -> ok\n",
      "2: OP_RECORDS -> ok  value=3\n",
      "3: OP_GET -> ok  at 30\n   ID=2 NAME.FIRST=\"Bo, Jr\" NAME.LAST=Kim PRICE=-0.75 "
      "QTY=65535 "
      "CODE=hex:ffff RATE=0.125 FLAG=1\n",
      "4: OP_POINTER -> ok  value=30\n",
      "5: OP_SET -> ok\n",
      "6: OP_NEXT -> ok  at 1\n   ID=1 ",
      "8: OP_NEXT -> ok  at 59\n   ID=3 ",
      "9: OP_NEXT -> error 33 (end of file)\n",
      "10: OP_SEND -> ok  value=0  text=\"",
      "11: OP_GET_PROP -> ok  text=\"9\"\n",
      "12: OP_CLEAR_RECORD -> ok\n",
      "13: OP_ADD -> ok\n",
      "14: OP_RECORDS -> ok  value=4\n",
      "15: OP_CLOSE -> ok\n",
  };
  for (const char* line : kExpected) {
    EXPECT_TRUE(Contains(o.out, line)) << line << "\n in:\n" << o.out;
  }
  Outcome dump = Run("dump items.dat -l item.layout --from 88");
  // The added record sits at 88 and holds only what the add set: PRICE shows 0.00 and CODE shows
  // QTY's 9 stored low byte first, as hex:0900.
  EXPECT_TRUE(Contains(dump.out,
                       "88   4   Di Ann                 0.00   9    hex:0900  0     0\n"))
      << dump.out;
}

TEST_F(Q9dos, ReportsErrorsInOneLineWithTheHostErrorNumber) {
  MakeItems();
  WriteAll(dir_ / "bad.layout", "ID long\nNAME strng(4)\n");
  struct Case {
    const char* args;
    int status;
    const char* message;
  };
  // Failures reported by the host or driver exit with status 1 and carry the host error number;
  // usage mistakes exit with 2 and point to the help.
  std::vector<Case> cases = {
      {"dump missing.dat -l item.layout", 1,
       "q9dos: missing.dat: OP_OPEN: error 2 (file not found)"},
      {"dump items.dat -l missing.layout", 1,
       "q9dos: layout missing.layout: cannot read it: error 2 (file not found)"},
      {"dump items.dat -l bad.layout", 1,
       "q9dos: layout bad.layout:2: \"strng\" is not a type name or code 0..255 (did you "
       "mean "
       "string?); the types are byte, short, "},
      {"dump items.dat", 2,
       "q9dos: give the record's --layout or its --record-length (see q9dos dump "
       "--help)"},
      {"--driver RUNTIME info", 1, "error 193 (library holds no driver)"},
      {"--driver nothing.so info", 1, "cannot load driver library nothing.so"},
      {"--mode zz dump items.dat -l item.layout", 2,
       "q9dos: --mode \"zz\" is not a 32-bit number (e.g. 0x42) (see q9dos dump --help)"},
      {"import new.dat -l item.layout --from items.csv", 1,
       "new.dat: no such file (--create makes a new one): error 2 (file not found)"},
      {"import items.dat -l item.layout --from none.csv", 1,
       "none.csv: cannot read it: error 2 (file not found)"},
      // Usage errors point to the help instead of a host error.
      {"dump items.dat -l item.layout --format xml", 2, "(see q9dos dump --help)"},
      {"frobnicate", 2, "q9dos: unknown command 'frobnicate' (see q9dos --help)"},
  };
#if !defined(_WIN32)
  // The link names itself, so looking it up fails with too many levels of links, which import
  // reports as error 3.
  fs::create_symlink("loop.dat", dir_ / "loop.dat");  // a name that cannot be looked up
  cases.push_back(
      {"import loop.dat -l item.layout --from items.csv --create", 1,
       "q9dos: loop.dat: cannot look it up: Too many levels of symbolic links: "
       "error 3 (path not found)"});
#endif
  for (const auto& c : cases) {
    std::string args = c.args;
    // RUNTIME is replaced by the quoted path of the built runtime library, a library that loads
    // but holds no driver, which gives error 193.
    if (Contains(args, "RUNTIME"))
      args.replace(args.find("RUNTIME"), 7, "\"" + BuiltFile(kRuntimeLibrary) + "\"");
    Outcome o = Run(args);
    EXPECT_EQ(o.status, c.status) << c.args << "\n" << o.err;
    EXPECT_TRUE(Contains(o.err, c.message)) << c.args << "\n" << o.err;
    EXPECT_EQ(Lines(o.err), 1) << o.err;
    EXPECT_EQ(o.out, "") << c.args;
  }
}

TEST_F(Q9dos, CreateNeedsTheDeclarationsPermission) {
  // Without --create-allowed the declaration forbids creating, so OP_CREATE fails with error 54
  // and no file appears.
  Outcome refused = Run("run --file made.dat --record-length 4", "create\n");
  EXPECT_TRUE(Contains(refused.out, "1: OP_CREATE -> error 54 (file may not be created)"))
      << refused.out;
  EXPECT_FALSE(fs::exists(dir_ / "made.dat"));
  Outcome allowed =
      Run("--create-allowed run --file made.dat --record-length 4", "create\n");
  EXPECT_TRUE(Contains(allowed.out, "1: OP_CREATE -> ok")) << allowed.out;
  EXPECT_TRUE(fs::exists(dir_ / "made.dat"));
}

}  // namespace

}  // namespace q9dos
