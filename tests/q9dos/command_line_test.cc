// The q9dos command line: its short help, usage errors that name the help
// to read, global options after the command, one value per option use, and
// each command's help.
#include <string>

#include "tests/q9dos/q9dos_fixture.h"

namespace q9dos {

namespace {

TEST_F(Q9dos, WithoutArgumentsItListsTheCommands) {
  Outcome o = Run("");
  EXPECT_EQ(o.status, 2);
  EXPECT_EQ(o.out, "");
  for (const char* item :
       {"Usage: q9dos [GLOBAL OPTIONS] COMMAND", "\n  info ", "\n  dump ", "\n  export ",
        "\n  import ", "\n  stat ", "\n  run ", "q9dos COMMAND --help"})
    EXPECT_TRUE(Contains(o.err, item)) << item << "\n" << o.err;
  EXPECT_FALSE(Contains(o.err, "error")) << o.err;
}

// A mistake in the command line is a usage error: status 2, one line that
// points to the help of the command typed, no host error number.
TEST_F(Q9dos, UsageErrorsPointToTheHelpOfTheCommandTyped) {
  MakeItems();
  const struct {
    const char* args;
    const char* line;
  } kCases[] = {
      {"exprot items.dat -l item.layout",
       "q9dos: unknown command 'exprot' (did you mean export?) (see q9dos --help)\n"},
      {"--mode 0x42 Dump items.dat",
       "q9dos: unknown command 'Dump' (did you mean dump?) (see q9dos --help)\n"},
      {"frobnicate", "q9dos: unknown command 'frobnicate' (see q9dos --help)\n"},
      {"dump items.dat -l item.layout --format xml",
       "q9dos: --format: xml not in {table,csv,json,hex} (see q9dos dump --help)\n"},
      {"dump", "q9dos: FILE is required (see q9dos dump --help)\n"},
      {"run --file items.dat --record-length many",
       "q9dos: could not convert: --record-length = many (see q9dos run --help)\n"},
      {"run --file items.dat",
       "q9dos: give the record's --layout or its --record-length (see q9dos run "
       "--help)\n"},
      {"stat items.dat extra.dat",
       "q9dos: the following argument was not expected: extra.dat (see q9dos stat "
       "--help)\n"},
      {"--owner me",
       "q9dos: a command is required after the global options (see q9dos --help)\n"},
      // Mistakes only found once the command has its layout or options.
      {"dump items.dat --record-length 30 -f csv",
       "q9dos: csv and json need a --layout with fields (see q9dos dump --help)\n"},
      {"--mode 42 export items.dat -l item.layout",
       "q9dos: --mode 42 is decimal 42 (0x2A), not an open mode (did you mean 0x42?) "
       "(see "
       "q9dos export --help)\n"},
      {"import items.dat -l item.layout --from items.csv",
       "q9dos: items.dat already holds records: --append adds to them, --replace "
       "replaces "
       "them (see q9dos import --help)\n"},
      {"import new.dat -l bare.layout --from items.csv --create",
       "q9dos: import needs a --layout with fields (see q9dos import --help)\n"},
      {"dump items.dat -l twins.layout -c Ab",
       "q9dos: --columns: column \"Ab\" fits both ab and AB; give one of them exactly "
       "(see "
       "q9dos dump --help)\n"},
  };
  WriteAll(dir_ / "bare.layout", "size 30\n");
  WriteAll(dir_ / "twins.layout", "ab long\nAB long\n");
  for (const auto& c : kCases) {
    Outcome o = Run(c.args);
    EXPECT_EQ(o.status, 2) << c.args;
    EXPECT_EQ(o.err, c.line) << c.args;
    EXPECT_EQ(o.out, "") << c.args;
  }
}

TEST_F(Q9dos, GlobalOptionsMayFollowTheCommand) {
  MakeItems();
  Outcome driver = Run("dump items.dat -l item.layout --driver nothing.so");
  EXPECT_EQ(driver.status, 1);
  EXPECT_TRUE(Contains(driver.err, "cannot load driver library nothing.so"))
      << driver.err;

  Outcome mode = Run("export items.dat -l item.layout --mode zz");
  EXPECT_EQ(mode.status, 2);
  EXPECT_TRUE(Contains(mode.err,
                       "q9dos: --mode \"zz\" is not a 32-bit number (e.g. 0x42) (see "
                       "q9dos export --help)"))
      << mode.err;

  Outcome stat =
      Run("stat items.dat --options /FILEBUFFERS=16 -l item.layout --owner me");
  EXPECT_EQ(stat.status, 0) << stat.err;
  EXPECT_EQ(
      stat.out,
      Run("--options /FILEBUFFERS=16 --owner me stat items.dat -l item.layout").out);
}

// A list option takes one value (or one delimited list) per use, so that
// the positional argument after it is not taken for a second value.
TEST_F(Q9dos, AnOptionTakesOneValuePerUse) {
  MakeItems();
  Outcome columns = Run("dump -c ID,QTY items.dat -l item.layout");
  EXPECT_EQ(columns.status, 0) << columns.err;
  EXPECT_TRUE(Contains(columns.out, "POS  ID  QTY\n")) << columns.out;
  EXPECT_FALSE(Contains(columns.out, "PRICE")) << columns.out;
  Outcome repeated = Run("dump -c ID -c QTY items.dat -l item.layout");
  EXPECT_EQ(repeated.out, columns.out) << repeated.err;

  if (Run("sql --help").status != 0)
    GTEST_SKIP() << "q9dos built without its sql command";
  Outcome sql =
      Run("sql --table i=items.dat:item.layout \"SELECT SUM(QTY) FROM i\" -f csv");
  EXPECT_EQ(sql.status, 0) << sql.err;
  EXPECT_TRUE(Contains(sql.out, "65538")) << sql.out;

  const struct {
    const char* args;
    const char* line;
  } kSqlMistakes[] = {
      {"sql --table items.dat \"SELECT 1\"",
       "q9dos: --table \"items.dat\" is not NAME=FILE:LAYOUT (see q9dos sql --help)\n"},
      // \" is a quote in the word for sh and for Windows' argument parsing,
      // and two of them keep cmd.exe's quotes paired.
      {"sql --table \\\"i=items.dat:item.layout\\\" \"SELECT 1\"",
       "q9dos: --table name \"\"i\" has a quote (see q9dos sql --help)\n"},
      {"--mode 42 sql --table i=items.dat:item.layout \"SELECT 1\"",
       "q9dos: --mode 42 is decimal 42 (0x2A), not an open mode (did you mean 0x42?) "
       "(see "
       "q9dos sql --help)\n"},
  };
  for (const auto& c : kSqlMistakes) {
    Outcome o = Run(c.args);
    EXPECT_EQ(o.status, 2) << c.args;
    EXPECT_EQ(o.err, c.line) << c.args;
  }
}

TEST_F(Q9dos, EveryCommandsHelpGivesItsDefaultsAndAnExample) {
  for (const char* command : {"info", "dump", "export", "import", "stat", "run", "sql"}) {
    Outcome o = Run(std::string(command) + " --help");
    if (o.status == 2 && std::string(command) == "sql") continue;  // built without it
    EXPECT_EQ(o.status, 0) << command << o.err;
    EXPECT_TRUE(Contains(o.out, "\nDefaults: ")) << command << "\n" << o.out;
    EXPECT_TRUE(Contains(o.out, std::string("q9dos ") + command + " ")) << command << "\n"
                                                                        << o.out;
    EXPECT_TRUE(Contains(o.out, "\nExample: ")) << command << "\n" << o.out;
  }
  // What each command does to the file unless told otherwise.
  const struct {
    const char* command;
    const char* text;
  } kDefaults[] = {
      {"dump", "shared read-only (mode 0x40"},
      {"export", "shared read-only (mode 0x40"},
      {"stat", "shared read-only (mode 0x40)"},
      {"import", "A file that holds records needs --append"},
      {"import", "in shared mode 0x42"},
      {"import", "or --replace (refused while another program has the file open"},
  };
  for (const auto& d : kDefaults) {
    Outcome o = Run(std::string(d.command) + " --help");
    EXPECT_TRUE(Contains(o.out, d.text)) << d.command << "\n" << o.out;
  }
  Outcome top = Run("--help");
  EXPECT_TRUE(Contains(top.out, "global options may also follow the command")) << top.out;
}

}  // namespace

}  // namespace q9dos
