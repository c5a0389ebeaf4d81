// q9dos run: scripts that stop at their first failed or refused line, and
// the refusals that keep a script from writing what it did not mean to.
#include <filesystem>
#include <string>

#include "tests/q9dos/q9dos_fixture.h"

namespace q9dos {

namespace {

namespace fs = std::filesystem;

constexpr const char* kRun = "run --file items.dat -l item.layout";

int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++n;
  return n;
}

// OP_PUT writes at the driver's last position whatever came since: without
// a record just read (or written) it would overwrite another record.
TEST_F(Q9dos, PutWithoutACurrentRecordIsRefusedAndWritesNothing) {
  MakeItems();
  const std::string before = ReadAll(dir_ / "items.dat");
  const struct {
    const char* why;
    const char* script;
    bool cuts;  // the script changes the file before its put
  } kCases[] = {
      {"nothing read yet", "open\nput\n", false},
      {"the read failed", "open\nget 30\nget 999999\nput QTY=2\n", false},
      {"a read at position 0 reads nothing", "open\nget 30\nget 0\nput\n", false},
      {"the file was closed and opened again", "open\nget 30\nclose\nopen\nput\n", false},
      {"the file was cut below the record", "open\nget 59\nput_pos_len 30 0\nput\n",
       true},
      {"the file was emptied", "open\nget 30\nempty\nput\n", true},
  };
  for (const auto& c : kCases) {
    // Removed first: MinGW's copy_file refuses to overwrite.
    fs::remove(dir_ / "work.dat");
    fs::copy_file(dir_ / "items.dat", dir_ / "work.dat");
    Outcome o = Run("run --keep-going --file work.dat -l item.layout", c.script);
    EXPECT_EQ(o.status, 1) << c.why << "\n" << o.out << o.err;
    EXPECT_TRUE(Contains(o.out, ": OP_PUT -> refused: no current record"))
        << c.why << "\n"
        << o.out;
    EXPECT_FALSE(Contains(o.out, "OP_PUT -> ok")) << c.why << "\n" << o.out;
    if (!c.cuts) {
      EXPECT_EQ(ReadAll(dir_ / "work.dat"), before) << c.why;
    }
  }
}

TEST_F(Q9dos, PutWritesBackTheRecordReadOrWritten) {
  MakeItems();
  Outcome o = Run(kRun,
                  "open\n"
                  "get 30\n"
                  "put QTY=7\n"         // record 2 read: written back
                  "put_pos 59 ID=33\n"  // a position of its own: no read needed
                  "clear_record\n"
                  "add ID=4 QTY=1\n"
                  "put QTY=5\n"  // the record just added
                  "close\n");
  ASSERT_EQ(o.status, 0) << o.out << o.err;
  Outcome dump = Run("export items.dat -l item.layout");
  EXPECT_TRUE(Contains(dump.out, "\r\n2,\"Bo, Jr\",Kim,-0.75,7,")) << dump.out;
  EXPECT_TRUE(Contains(dump.out, "\r\n33,\"Bo, Jr\",Kim,-0.75,7,")) << dump.out;
  EXPECT_TRUE(Contains(dump.out, "\r\n4,,,0.00,5,")) << dump.out;
  EXPECT_EQ(Lines(dump.out), 5) << dump.out;
}

TEST_F(Q9dos, AFieldTheLayoutLacksIsRefusedWithTheNearestName) {
  MakeItems();
  const std::string before = ReadAll(dir_ / "items.dat");
  Outcome typo = Run(kRun, "open\nget 1\nput QTYY=2\nclose\n");
  EXPECT_EQ(typo.status, 1);
  EXPECT_TRUE(Contains(typo.out,
                       "3: OP_PUT -> refused: the layout has no field \"QTYY\" "
                       "(did you mean QTY?)\n"))
      << typo.out;
  EXPECT_EQ(
      typo.err,
      "q9dos: stdin:3: OP_PUT: the layout has no field \"QTYY\" (did you mean QTY?); "
      "the script stops there (--keep-going runs the rest)\n");
  EXPECT_FALSE(Contains(typo.out, "4: OP_CLOSE")) << typo.out;

  // A refused line leaves the record as it was: the put after it writes
  // the record read, not half of the refused line.
  Outcome half =
      Run(std::string(kRun) + " --keep-going", "open\nget 1\nput QTY=4 PRICE=abc\nput\n");
  EXPECT_EQ(half.status, 1);
  EXPECT_TRUE(Contains(half.out, "4: OP_PUT -> ok")) << half.out;
  EXPECT_EQ(ReadAll(dir_ / "items.dat"), before);

  // Raw records have no fields at all.
  Outcome raw =
      Run("run --file items.dat --record-length 29", "open\nget 1\nput QTY=4\n");
  EXPECT_EQ(raw.status, 1);
  EXPECT_TRUE(
      Contains(raw.err, "the record has no fields to set (QTY=...): give its --layout"))
      << raw.err;
  EXPECT_EQ(ReadAll(dir_ / "items.dat"), before);

  // Operations that do not write the record pass NAME=VALUE on as text.
  Outcome send = Run(kRun, "open\nsend FILEBUFFERS=8\nsend FILEBUFFERS\n");
  EXPECT_EQ(send.status, 0) << send.err;
  EXPECT_TRUE(Contains(send.out, "3: OP_SEND -> ok  value=0  text=\"4096\"")) << send.out;
}

TEST_F(Q9dos, AScriptStopsAtItsFirstFailedLineUnlessToldToKeepGoing) {
  MakeItems();
  WriteAll(dir_ / "edit.txt", "open\nrecords\nget 91\nrecords\n");
  const struct {
    const char* args;
    const char* script;
    int status;
    const char* last_line_run;  // and none after it
    const char* error;
  } kCases[] = {
      {"", "open\nrecords\nclose\n", 0, "3: OP_CLOSE -> ok", ""},
      {"", "open\nget 999999\nrecords\n", 1, "2: OP_GET -> error 33 (end of file)",
       "q9dos: stdin:2: OP_GET: error 33 (end of file); the script stops there "
       "(--keep-going runs the rest)\n"},
      {" --keep-going", "open\nget 999999\nrecords\nfrobnicate\n", 1,
       "4: refused: \"frobnicate\" is not an operation",
       "q9dos: stdin: 2 lines failed, the first stdin:2: OP_GET: error 33 (end of "
       "file)\n"},
      {"", "open\nput_pos QTY=1\nrecords\n", 1, "2: refused: OP_PUT_POS takes a position",
       "q9dos: stdin:2: OP_PUT_POS takes a position (0 appends); the script stops there "
       "(--keep-going runs the rest)\n"},
      {" edit.txt", "", 1, "3: OP_GET -> error 33 (end of file)",
       "q9dos: edit.txt:3: OP_GET: error 33 (end of file); the script stops there "
       "(--keep-going runs the rest)\n"},
  };
  for (const auto& c : kCases) {
    Outcome o = Run(std::string(kRun) + c.args, c.script);
    EXPECT_EQ(o.status, c.status) << c.script << c.args << "\n" << o.out << o.err;
    EXPECT_EQ(o.err, c.error) << c.script << c.args;
    const size_t last = o.out.find(c.last_line_run);
    ASSERT_NE(last, std::string::npos) << c.script << c.args << "\n" << o.out;
    EXPECT_EQ(o.out.find('\n', last), o.out.size() - 1) << c.script << c.args << "\n"
                                                        << o.out;
  }
}

TEST_F(Q9dos, RunWarnsOnceWhenTheFileIsNotAWholeNumberOfRecords) {
  MakeItems();  // 3 records of 29 bytes
  const char* kTwoOpens = "open\nclose\nshare\nclose\n";
  Outcome misfit = Run("run --file items.dat --record-length 7", kTwoOpens);
  EXPECT_EQ(misfit.status, 0) << misfit.err;
  EXPECT_EQ(
      misfit.err,
      "q9dos: warning: items.dat: 87 bytes are not a whole number of 7-byte records "
      "(the last record, at position 85, has 3 bytes)\n");
  EXPECT_EQ(Count(misfit.out, " -> ok"), 4) << misfit.out;  // the replay goes on

  Outcome fits = Run(kRun, kTwoOpens);
  EXPECT_EQ(fits.status, 0);
  EXPECT_EQ(fits.err, "");

  // Only an open that succeeds looks at the file.
  Outcome missing = Run("run --file none.dat --record-length 7", "open\n");
  EXPECT_FALSE(Contains(missing.err, "warning")) << missing.err;
}

}  // namespace

}  // namespace q9dos
