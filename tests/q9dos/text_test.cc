// Text as spreadsheets and people write it: code pages of text fields, CSV
// with a byte-order mark, another delimiter or a decimal comma, and ISO
// dates and times.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/q9dos/q9dos_fixture.h"

namespace q9dos {

namespace fs = std::filesystem;

namespace {

// Each record holds a 4-byte ID, an 8-byte NAME padded with spaces and an 8-byte CITY padded with
// zero bytes, as the expected bytes below show ("Ann     " and the zeros after the city).
constexpr const char* kPeopleLayout =
    "ID    long\n"
    "NAME  string(8)\n"
    "CITY  zstring(8)\n";
// Worked offsets: NAME spans bytes 4..11 and CITY spans 12..19 of a record. Record 2 starts at
// byte 20, which the dump lists as POS 21 because positions count from 1.
constexpr uint32_t kPeopleLength = 4 + 8 + 8;
// This text uses UTF-8 and CRLF line ends. Export must give back exactly this string, so changing
// it changes every round-trip check that compares with it.
constexpr const char* kPeopleCsv =
    "ID,NAME,CITY\r\n"
    "1,René,Zürich\r\n"
    "2,Ann,Oslo\r\n";

// For each code page the CSV is imported and the stored bytes are checked. Export as CSV, JSON and
// a dumped table must then turn those bytes back into the same UTF-8 text.
TEST_F(Q9dos, TextFieldsHoldTheBytesOfTheCodePageAndComeBackAsUtf8) {
  WriteAll(dir_ / "people.layout", kPeopleLayout);
  WriteAll(dir_ / "people.csv", kPeopleCsv);
  const struct {
    const char* encoding;
    const char* rene;    // NAME of record 1 in the file
    const char* zurich;  // CITY of record 1
  } kCases[] = {
      {"850", "Ren\x82    ", "Z\x81rich\0\0"},
      {"cp437", "Ren\x82    ", "Z\x81rich\0\0"},
      {"1252", "Ren\xE9    ", "Z\xFCrich\0\0"},
      {"windows-1252", "Ren\xE9    ", "Z\xFCrich\0\0"},
      {"latin1", "Ren\xE9    ", "Z\xFCrich\0\0"},
  };
  // The cases form two groups with identical expected bytes: 850 with cp437, and 1252 with
  // windows-1252 and latin1. Each name in a group must give the same result.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.encoding);
    const std::string encoding = std::string(" --encoding ") + c.encoding;
    // The file is removed at the end of each pass, so every code page's --create starts without
    // people.dat.
    Outcome in =
        Run("import people.dat -l people.layout --create --from people.csv" + encoding);
    ASSERT_EQ(in.status, 0) << in.err;
    const std::string bytes = ReadAll(dir_ / "people.dat");
    // Two records of 20 bytes each make 40. Any other size means a field was padded or cut
    // differently.
    ASSERT_EQ(bytes.size(), 2 * kPeopleLength);
    // The expected strings are built with an explicit length of 8. This way the zero bytes that
    // pad CITY are compared too, rather than ending the string early.
    EXPECT_EQ(bytes.substr(4, 8), std::string(c.rene, 8));
    EXPECT_EQ(bytes.substr(12, 8), std::string(c.zurich, 8));

    Outcome csv = Run("export people.dat -l people.layout" + encoding);
    ASSERT_EQ(csv.status, 0) << csv.err;
    // The whole CSV must match byte for byte, header and CRLF endings included.
    EXPECT_EQ(csv.out, kPeopleCsv);
    Outcome json = Run("export people.dat -l people.layout -f json" + encoding);
    ASSERT_EQ(json.status, 0) << json.err;
    EXPECT_TRUE(Contains(json.out, R"({"ID":1,"NAME":"René","CITY":"Zürich"})"))
        << json.out;
    // The table's columns line up in characters, not in UTF-8's bytes.
    Outcome table = Run("dump people.dat -l people.layout" + encoding);
    // "René" is five bytes in UTF-8 but four characters, so it fills the four-wide NAME column
    // exactly. The dashes under each heading are as wide as its widest value in characters.
    EXPECT_EQ(table.out,
              "POS  ID  NAME  CITY\n"
              "---  --  ----  ------\n"
              "1    1   René  Zürich\n"
              "21   2   Ann   Oslo\n");
    fs::remove(dir_ / "people.dat");
  }
}

// After a good first import, each bad row appended with --append must fail with status 1 and leave
// people.dat exactly as it was.
TEST_F(Q9dos, ImportRefusesACharacterTheCodePageLacksAndKeepsTheFile) {
  WriteAll(dir_ / "people.layout", kPeopleLayout);
  WriteAll(dir_ / "people.csv", kPeopleCsv);
  ASSERT_EQ(
      Run("import people.dat -l people.layout --create --from people.csv --encoding 850")
          .status,
      0);
  const std::string before = ReadAll(dir_ / "people.dat");
  const struct {
    const char* encoding;
    const char* row;
    const char* why;
  } kCases[] = {
      {"850", "3,5 €,Rome",
       R"(field NAME (STRING(8)): "5 €": "€" is not in code page 850)"},
      {"1252", "3,Bo,Ωmega",
       R"(field CITY (ZSTRING(8)): "Ωmega": "Ω" is not in code page 1252)"},
      {"850", "3,Renéééééé,Rome",
       R"(field NAME (STRING(8)): "Renéééééé" takes 9 bytes in code page 850, more than the 8)"},
  };
  // The third case counts bytes after conversion: "Renéééééé" is 9 bytes in code page 850 (15 in
  // UTF-8), one more than NAME holds.
  for (const auto& c : kCases) {
    WriteAll(dir_ / "bad.csv", std::string("ID,NAME,CITY\r\n") + c.row + "\r\n");
    Outcome o =
        Run(std::string("import people.dat -l people.layout --append --from bad.csv "
                        "--encoding ") +
            c.encoding);
    EXPECT_EQ(o.status, 1) << c.row;
    EXPECT_TRUE(Contains(o.err, std::string("bad.csv:2: ") + c.why)) << o.err;
    EXPECT_EQ(ReadAll(dir_ / "people.dat"), before) << c.row;
  }
}

// A failing "sql --help" is taken to mean the command is absent from this build, and the test is
// skipped.
TEST_F(Q9dos, SqlTakesTheEncodingAndCountsTheRowsItChanged) {
  if (Run("sql --help").status != 0)
    GTEST_SKIP() << "q9dos built without its sql command";
  WriteAll(dir_ / "people.layout", kPeopleLayout);
  WriteAll(dir_ / "people.csv", kPeopleCsv);
  ASSERT_EQ(
      Run("import people.dat -l people.layout --create --from people.csv --encoding 850")
          .status,
      0);
  // Every statement reads and writes people.dat through code page 850, with the table named p.
  const std::string sql = "sql --encoding 850 -t p=people.dat:people.layout ";
  Outcome o = Run(sql + "\"UPDATE p SET CITY = 'Genève' WHERE NAME = 'René'\"");
  ASSERT_EQ(o.status, 0) << o.err;
  // Only René's record matches, so exactly one row changes.
  EXPECT_EQ(o.out, "1 row changed\n");
  // CITY of record 1 sits at bytes 12..19. The six-character new city is padded with two zero
  // bytes.
  EXPECT_EQ(ReadAll(dir_ / "people.dat").substr(12, 8), std::string("Gen\x8Ave\0\0", 8));
  o = Run(sql + "-f csv \"SELECT ID, CITY FROM p WHERE CITY = 'Genève'\"");
  EXPECT_EQ(o.out, "ID,CITY\r\n1,Genève\r\n") << o.err;
  // No row matched; with CSV the count goes to standard error, leaving the
  // output rows only.
  o = Run(sql + "-f csv \"UPDATE p SET ID = 3 WHERE ID = 9\"");
  // No row has ID 9, so nothing changes, and the command still succeeds.
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.out, "");
  EXPECT_TRUE(Contains(o.err, "0 rows changed")) << o.err;
  // Two VALUES tuples in one INSERT are counted as two changed rows.
  o = Run(sql + "\"INSERT INTO p VALUES (3, 'Jürg', 'Bern'), (4, 'Ann', 'Oslo')\"");
  EXPECT_EQ(o.out, "2 rows changed\n") << o.err;
  // An unknown encoding gets status 2 here, as it does from the commands in the next test.
  EXPECT_EQ(Run("sql --encoding ebcdic-ish \"SELECT 1\"").status, 2);
}

// dump, export and stat each refuse the unknown code page with status 2 and write nothing to
// standard output.
TEST_F(Q9dos, UnknownEncodingIsRefusedByName) {
  MakeItems();
  for (const char* command : {"dump items.dat", "export items.dat", "stat items.dat"}) {
    Outcome o = Run(std::string(command) + " -l item.layout --encoding ebcdic-ish");
    EXPECT_EQ(o.status, 2) << command;
    EXPECT_TRUE(Contains(o.err, "encoding \"ebcdic-ish\" is not a code page")) << o.err;
    EXPECT_EQ(o.out, "");
  }
}

// The rows of kCsv as a spreadsheet writes them where the comma is the
// decimal point, with its byte-order mark.
TEST_F(Q9dos, SpreadsheetCsvImportsAsTheSameRecords) {
  // The fixture's items.dat is the expected result: every spelling of the same rows must import
  // into a copy.dat with exactly its bytes.
  MakeItems();
  const std::string expected = ReadAll(dir_ / "items.dat");
  // This is the UTF-8 byte-order mark. The first case is kCsv with only this mark put in front.
  const std::string bom = "\xEF\xBB\xBF";
  // With ";" as the delimiter, "Bo, Jr" needs no quotes. The tab case uses LF line ends and quotes
  // that value anyway, and the last case keeps decimal points.
  const struct {
    const char* options;
    std::string csv;
  } kCases[] = {
      {"", bom + kCsv},
      {"--delimiter=\";\" --decimal-comma",
       bom + "ID;NAME.FIRST;NAME.LAST;PRICE;QTY;RATE;FLAG\r\n"
             "1;Ann;Lee;12,50;3;0,5;0\r\n"
             "2;Bo, Jr;Kim;-0,75;65535;0,125;1\r\n"
             "3;;Ng;99999,99;0;-2;255\r\n"},
      {"--delimiter tab --decimal-comma",
       "ID\tNAME.FIRST\tNAME.LAST\tPRICE\tQTY\tRATE\tFLAG\n"
       "1\tAnn\tLee\t12,50\t3\t0,5\t0\n"
       "2\t\"Bo, Jr\"\tKim\t-0,75\t65535\t0,125\t1\n"
       "3\t\tNg\t99999,99\t0\t-2\t255\n"},
      {"--delimiter=\";\"",
       "ID;NAME.FIRST;NAME.LAST;PRICE;QTY;RATE;FLAG\r\n"
       "1;Ann;Lee;12.50;3;0.5;0\r\n"
       "2;\"Bo, Jr\";Kim;-0.75;65535;0.125;1\r\n"
       "3;;Ng;99999.99;0;-2;255\r\n"},
  };
  for (const auto& c : kCases) {
    WriteAll(dir_ / "sheet.csv", c.csv);
    Outcome o =
        Run(std::string("import copy.dat -l item.layout --create --from sheet.csv ") +
            c.options);
    ASSERT_EQ(o.status, 0) << c.options << ": " << o.err;
    EXPECT_EQ(ReadAll(dir_ / "copy.dat"), expected) << c.options;
    // The copy is removed so the next case's --create starts without copy.dat.
    fs::remove(dir_ / "copy.dat");
  }
}

// A spreadsheet's "CSV": code page 1252, ";" between values, and lines of
// only delimiters where its rows were blank.
TEST_F(Q9dos, SpreadsheetCsvInItsCodePageWithBlankRowsImports) {
  // The rows are written in single-byte code page 1252 text, not in UTF-8.
  WriteAll(dir_ / "people.layout", kPeopleLayout);
  WriteAll(dir_ / "sheet.csv",
           "ID;NAME;CITY\r\n1;Ren\xE9;Z\xFCrich\r\n;;\r\n2;Ann;Oslo\r\n;;\r\n");
  Outcome o = Run(
      "import people.dat -l people.layout --create --from sheet.csv --delimiter=\";\" "
      "--encoding 850");
  // Without --input-encoding the input is read as UTF-8. Row 2's NAME is therefore refused, shown
  // as hex, and no people.dat is created.
  EXPECT_EQ(o.status, 1);
  EXPECT_TRUE(Contains(o.err, "sheet.csv:2: field NAME: hex:52656ee9 is not UTF-8"))
      << o.err;
  EXPECT_TRUE(Contains(o.err, "--input-encoding")) << o.err;
  EXPECT_FALSE(fs::exists(dir_ / "people.dat"));

  // --input-encoding 1252 decodes the CSV, while --encoding 850 chooses the bytes that are stored.
  // The two ";;" lines are skipped and counted in the message.
  o = Run(
      "import people.dat -l people.layout --create --from sheet.csv --delimiter=\";\" "
      "--encoding 850 --input-encoding 1252");
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.out,
            "imported 2 records into people.dat (2 rows of only delimiters skipped)\n");
  const std::string bytes = ReadAll(dir_ / "people.dat");
  ASSERT_EQ(bytes.size(), 2 * kPeopleLength);
  // NAME and CITY of record 1 together span bytes 4..19, compared as one 16-byte string that
  // includes CITY's zero padding.
  EXPECT_EQ(bytes.substr(4, 16), std::string("Ren\x82    Z\x81rich\0\0", 16));
  // Record 2's NAME starts at byte 20 + 4 = 24 and is padded with spaces to 8.
  EXPECT_EQ(bytes.substr(kPeopleLength + 4, 8), "Ann     ");
  // Back out for the spreadsheet: UTF-8 with the mark it needs to know it.
  o = Run("export people.dat -l people.layout --encoding 850 --bom --delimiter=\";\"");
  // --bom puts the UTF-8 mark before the header. The text is converted from 850 back to UTF-8 and
  // uses the semicolon delimiter.
  EXPECT_EQ(o.out, "\xEF\xBB\xBFID;NAME;CITY\r\n1;René;Zürich\r\n2;Ann;Oslo\r\n")
      << o.err;
  // A byte-order mark is refused, with status 2, for JSON output.
  EXPECT_EQ(Run("export people.dat -l people.layout --bom -f json").status, 2);
}

// import --check: every problem with the line its row starts on (a quoted
// value may span lines), the columns the input lacks, and no write.
TEST_F(Q9dos, ImportCheckListsEveryProblemByLineAndWritesNothing) {
  MakeItems();
  const std::string before = ReadAll(dir_ / "items.dat");
  WriteAll(dir_ / "rows.csv",
           "ID,NAME.FIRST,PRICE,QTY,COLOUR,SIZE\r\n"
           "1,\"a\r\nb\",1.50,2,,\r\n"  // lines 2-3: a line break in a string
           "2,Bo,1.5x,70000,,\r\n"      // line 4: two bad values
           ",,,,,\r\n"                  // line 5: blank
           "3,Cy,2.00,1,,\r\n"          // line 6: good
           "4,Di,3.00\r\n");            // line 7: too few values
  Outcome o = Run("import items.dat -l item.layout --append --from rows.csv --check");
  EXPECT_EQ(o.status, 1) << o.err;
  // Worked count: COLOUR, SIZE, row 2, the two values of row 4 and row 7 make 6 problems. The
  // missing-columns note is not counted, and row 6 is the 1 good row.
  EXPECT_EQ(o.out,
            "rows.csv:1: \"COLOUR\" is not a field of the layout (its fields: ID, "
            "NAME.FIRST, NAME.LAST, PRICE, QTY, RATE, FLAG)\n"
            "rows.csv:1: \"SIZE\" is not a field of the layout (its fields: ID, "
            "NAME.FIRST, NAME.LAST, PRICE, QTY, RATE, FLAG)\n"
            "rows.csv:2: field NAME.FIRST (STRING(8)): text with a character outside "
            "printable ASCII (write it as hex:..., or give the file's code page: "
            "--encoding in q9dos, encoding= in SQL and Python, q9dos_layout_set_encoding "
            "in C)\n"
            "rows.csv:4: field PRICE (PACKED DECIMAL(7,2)): \"1.5x\" is not a decimal "
            "number\n"
            "rows.csv:4: field QTY (USHORT): \"70000\" is outside 0..65535\n"
            "rows.csv:7: 3 values for 6 columns\n"
            "rows.csv:1: no column for NAME.LAST, RATE, FLAG (a new record gets the "
            "cleared value; --replace refuses it without --clear-missing)\n"
            "checked rows.csv: 1 good rows, 6 problems (1 row of only delimiters "
            "skipped); nothing was written\n");
  // --check writes nothing, even though row 6 was good.
  EXPECT_EQ(ReadAll(dir_ / "items.dat"), before);
  // Without --check the import stops at the first, naming the same line.
  WriteAll(dir_ / "rows.csv", "ID,NAME.FIRST\r\n1,\"a\r\nb\"\r\n2,ok\r\n");
  o = Run("import items.dat -l item.layout --append --from rows.csv");
  EXPECT_EQ(o.status, 1);
  EXPECT_TRUE(Contains(o.err, "rows.csv:2: field NAME.FIRST")) << o.err;
  EXPECT_EQ(ReadAll(dir_ / "items.dat"), before);
}

// A DOS file given as the rows to import is named as what it is.
TEST_F(Q9dos, ImportOfABinaryFileSaysItIsNoText) {
  MakeItems();
  // items.dat is binary. The refusal names the offset of a zero byte, and copy.dat is not created.
  Outcome o = Run("import copy.dat -l item.layout --create --from items.dat");
  EXPECT_EQ(o.status, 1);
  EXPECT_TRUE(Contains(o.err,
                       "items.dat: holds a zero byte (at byte 2), so it is no CSV "
                       "or JSON lines text"))
      << o.err;
  EXPECT_FALSE(fs::exists(dir_ / "copy.dat"));
}

TEST_F(Q9dos, ExportWritesTheDelimiterAndDecimalCommaItReadsBack) {
  MakeItems();
  // The output is the same semicolon, decimal-comma CSV that the spreadsheet test imports, so the
  // two round-trip. "Bo, Jr" needs no quotes here.
  Outcome o = Run("export items.dat -l item.layout --delimiter=\";\" --decimal-comma");
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.out,
            "ID;NAME.FIRST;NAME.LAST;PRICE;QTY;RATE;FLAG\r\n"
            "1;Ann;Lee;12,50;3;0,5;0\r\n"
            "2;Bo, Jr;Kim;-0,75;65535;0,125;1\r\n"
            "3;;Ng;99999,99;0;-2;255\r\n");
  // A text holding the delimiter is quoted, a text with a comma that is not
  // a number keeps it.
  WriteAll(dir_ / "odd.csv", "ID;NAME.FIRST;PRICE\r\n7;\"a;b\";1,5\r\n8;1,5;2\r\n");
  // Row 7's NAME.FIRST holds the delimiter. Row 8's NAME.FIRST "1,5" is text, while its PRICE 2
  // and row 7's PRICE 1,5 are numbers.
  ASSERT_EQ(Run("import odd.dat -l item.layout --create --from odd.csv --delimiter=\";\" "
                "--decimal-comma")
                .status,
            0);
  o =
      Run("export odd.dat -l item.layout --delimiter=\";\" --decimal-comma "
          "-c ID,NAME.FIRST,PRICE");
  ASSERT_EQ(o.status, 0) << o.err;
  // PRICE comes back with two decimals (1,50 and 2,00), matching its PACKED DECIMAL(7,2) type.
  // "a;b" is quoted again, and the text "1,5" stays as written.
  EXPECT_EQ(o.out, "ID;NAME.FIRST;PRICE\r\n7;\"a;b\";1,50\r\n8;1,5;2,00\r\n");
}

TEST_F(Q9dos, DelimiterThatCannotDelimitIsRefused) {
  MakeItems();
  // Written so that both sh and cmd.exe pass on the word after "=".
  for (const char* delimiter : {"ab", "\\\"", "x", "\"\""}) {
    Outcome o =
        Run(std::string("import items.dat -l item.layout --from items.csv --delimiter=") +
            delimiter);
    // Each word is refused with status 2, and the message names --delimiter.
    EXPECT_EQ(o.status, 2) << delimiter;
    EXPECT_TRUE(Contains(o.err, "--delimiter")) << o.err;
  }
}

// Records are 16 bytes, as checked below: ID at 0..3, DAY and START together at 4..11, and COUNT
// at 12..15.
constexpr const char* kShiftLayout =
    "ID     long\n"
    "DAY    date(day1=1800-12-28)\n"
    "START  time(unit=0.01s,midnight=1)\n"
    "COUNT  date\n";
// Row 2 leaves DAY and START empty, and row 3 uses day1 itself and midnight. Export must give this
// exact text back.
constexpr const char* kShiftCsv =
    "ID,DAY,START,COUNT\r\n"
    "1,2024-02-29,13:45:30.25,81513\r\n"
    "2,,,0\r\n"
    "3,1800-12-28,00:00:00.00,-1\r\n";

TEST_F(Q9dos, DatesAndTimesMakeTheRoundTripAsIsoText) {
  WriteAll(dir_ / "shift.layout", kShiftLayout);
  WriteAll(dir_ / "shift.csv", kShiftCsv);
  Outcome in = Run("import shift.dat -l shift.layout --create --from shift.csv");
  ASSERT_EQ(in.status, 0) << in.err;
  const std::string bytes = ReadAll(dir_ / "shift.dat");
  ASSERT_EQ(bytes.size(), 3u * 16u);
  EXPECT_EQ(bytes.substr(4, 8), std::string("\x69\x3e\x01\x00\xc2\x93\x4b\x00", 8));
  // Record 2 starts at byte 16, so its empty DAY and START at 20..27 are stored as zero bytes.
  EXPECT_EQ(bytes.substr(20, 8), std::string(8, '\0'));
  // Record 3's DAY and START lie at bytes 36..43.
  EXPECT_EQ(bytes.substr(36, 8), std::string("\x01\0\0\0\x01\0\0\0", 8));

  Outcome csv = Run("export shift.dat -l shift.layout");
  ASSERT_EQ(csv.status, 0) << csv.err;
  EXPECT_EQ(csv.out, kShiftCsv);
  // -o writes the JSON lines to shift.jsonl instead of standard output, so the next import can
  // read them.
  Outcome json = Run("export shift.dat -l shift.layout -f json -o shift.jsonl");
  ASSERT_EQ(json.status, 0) << json.err;
  EXPECT_TRUE(
      Contains(ReadAll(dir_ / "shift.jsonl"),
               R"({"ID":1,"DAY":"2024-02-29","START":"13:45:30.25","COUNT":81513})"));
  // Importing the JSON lines must rebuild the same bytes as the CSV import did.
  Outcome back = Run("import again.dat -l shift.layout --create --from shift.jsonl");
  ASSERT_EQ(back.status, 0) << back.err;
  EXPECT_EQ(ReadAll(dir_ / "again.dat"), bytes);
}

TEST_F(Q9dos, BadDatesAreRefusedWithTheirLine) {
  WriteAll(dir_ / "shift.layout", kShiftLayout);
  WriteAll(dir_ / "bad.csv", "ID,DAY\r\n1,2024-02-29\r\n2,2023-02-29\r\n");
  Outcome o = Run("import shift.dat -l shift.layout --create --from bad.csv");
  EXPECT_EQ(o.status, 1);
  EXPECT_TRUE(Contains(o.err,
                       "bad.csv:3: field DAY (DATE(day1=1800-12-28)): \"2023-02-29\" "
                       "is not a date YYYY-MM-DD"))
      << o.err;
  EXPECT_FALSE(fs::exists(dir_ / "shift.dat"));

  WriteAll(dir_ / "bad.layout", "ID long\nDAY date(day1=28.12.1800)\n");
  o = Run("dump items.dat -l bad.layout");
  EXPECT_EQ(o.status, 1);
  EXPECT_TRUE(
      Contains(o.err, "bad.layout:2: field \"DAY\": day1 \"28.12.1800\" is not a date"))
      << o.err;
}

}  // namespace

}  // namespace q9dos
