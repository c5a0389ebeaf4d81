/*
 * Tests how trace lines are built and how drv_TraceOp appends them to a log file. FormatTraceLine
 * turns a stamp, a file control block, an optional key, a tag, an opcode, an error and a tick
 * count into one CRLF-ended line; the table cases check each part of that line. The TraceLogTest
 * fixture installs the platform file services, gives each test its own temporary folder, and
 * restores the previous services in TearDown. The fixture tests cover appending, keeping earlier
 * content, writing through a held handle, and giving up. The retry test uses in-memory files with
 * injected open failures to count how often the log is opened.
 */
#include "runtime/services/trace_log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "host/file_services.h"
#include "host/host_errors.h"
#include "host/opcodes.h"
#include "runtime/files/file_services_table.h"
#include "runtime/testing/memory_files.h"

namespace q9dos {

namespace {

namespace fs = std::filesystem;

// A fixed stamp lets whole lines be compared exactly; tm_year counts from 1900 and tm_mon from 0,
// and milliseconds 7 print as "007", matching the head string below.
TraceStamp FixedStamp() {
  TraceStamp stamp{};
  stamp.local_time.tm_year = 126;
  stamp.local_time.tm_mon = 2;
  stamp.local_time.tm_mday = 14;
  stamp.local_time.tm_hour = 9;
  stamp.local_time.tm_min = 26;
  stamp.local_time.tm_sec = 53;
  stamp.milliseconds = 7;
  stamp.process_id = 4242;
  return stamp;
}

// Each case pairs inputs with the exact expected line: error 0 gets no text, 33 and -1 get a text
// in parentheses, opcode 3 prints as UNKNOWN(3), a key adds key=N after the name, and a nonzero
// details field appends the position fields with status in hex.
TEST(TraceLine, Format) {
  char name[] = "/data/x.dat";
  Drv_FCB fcb{};
  fcb.name = name;
  // Copied from fcb so the detailed case shares the same name pointer.
  Drv_FCB detailed = fcb;
  detailed.details = 1;
  detailed.position = 200;
  detailed.next_pos = 301;
  detailed.file_size = 1000;
  detailed.last_bytes = 100;
  detailed.status = 0x41;
  Drv_KCB key{};
  key.number = 3;
  const std::string head = "2026-03-14 09:26:53.007 pid=4242 DOS ";
  const struct {
    const Drv_FCB* fcb;
    const Drv_KCB* key;
    int32_t opcode, error;
    uint32_t ticks;
    std::string line;
  } kCases[] = {
      {&fcb, nullptr, OP_OPEN, 0, 1,
       head + "OP_OPEN(25) \"/data/x.dat\" error=0 ticks=1\r\n"},
      {&fcb, &key, OP_NEXT, 33, 0,
       head + "OP_NEXT(24) \"/data/x.dat\" key=3 error=33 (end of file) "
              "ticks=0\r\n"},
      {&fcb, nullptr, 3, 80, 0,
       head + "UNKNOWN(3) \"/data/x.dat\" error=80 (operation not supported "
              "by the driver) ticks=0\r\n"},
      {&fcb, nullptr, OP_EOF, -1, 0,
       head + "OP_EOF(14) \"/data/x.dat\" error=-1 (not reported) ticks=0\r\n"},
      {&detailed, nullptr, OP_GET, 0, 12,
       head + "OP_GET(16) \"/data/x.dat\" error=0 ticks=12 position=200 "
              "next_pos=301 file_size=1000 last_bytes=100 lock_depth=0 "
              "status=0x41\r\n"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(
        FormatTraceLine(FixedStamp(), *c.fcb, c.key, "DOS", c.opcode, c.error, c.ticks),
        c.line);
  }
  // With no name and a null tag, the tag prints as "?" and the name as empty quotes.
  Drv_FCB unnamed{};
  EXPECT_EQ(FormatTraceLine(FixedStamp(), unnamed, nullptr, nullptr, OP_CLOSE, 0, 0),
            "2026-03-14 09:26:53.007 pid=4242 ? OP_CLOSE(7) \"\" error=0 "
            "ticks=0\r\n");
}

// OpcodeName gives the name for a known code and null for codes with no name, such as 2 and -1.
TEST(OpcodeNames, EveryCodeHasItsName) {
  EXPECT_STREQ(OpcodeName(OP_ADD), "OP_ADD");
  EXPECT_STREQ(OpcodeName(OP_GET_KEY_PROP), "OP_GET_KEY_PROP");
  EXPECT_STREQ(OpcodeName(OP_NOOP_93), "OP_NOOP_93");
  EXPECT_EQ(OpcodeName(2), nullptr);
  EXPECT_EQ(OpcodeName(-1), nullptr);
}

class TraceLogTest : public ::testing::Test {
 protected:
  // The folder name joins the run's random seed and a per-process serial, so each test starts in a
  // fresh folder. remove_all clears anything left there by an earlier run.
  void SetUp() override {
    static int serial = 0;
    folder_ =
        fs::temp_directory_path() /
        ("q9trace_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         "_" + std::to_string(++serial));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    // drv_TraceOp reaches files through the installed services, so the real ones are put in place
    // here. The earlier ones are kept for TearDown.
    previous_ = SetFileServices(PlatformFileServices());
    log_name_ = (folder_ / "DOS.LOG").string();
    name_ = "/data/x.dat";
    // fcb_ points into name_ and log_name_, so those strings must not be reassigned while fcb_ is
    // in use.
    fcb_.name = name_.data();
    fcb_.trace_name = log_name_.data();
  }
  void TearDown() override {
    SetFileServices(previous_);
    fs::remove_all(folder_);
  }
  // The log is read in binary mode so the CRLF endings reach the comparisons unchanged.
  std::string Log() const {
    std::ifstream in(log_name_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  fs::path folder_;
  const FileServices* previous_ = nullptr;
  std::string log_name_;
  std::string name_;
  Drv_FCB fcb_{};
};

TEST_F(TraceLogTest, CreatesTheLogAndAppendsOneLinePerCall) {
  drv_TraceOp(&fcb_, nullptr, "DOS", OP_OPEN, 0, 0);
  drv_TraceOp(&fcb_, nullptr, "DOS", OP_NEXT, 33, 2);
  // Only the first line's stamp is matched field by field; [^\r\n]+ covers the second line's
  // stamp. The ticks argument, 2, appears as is.
  const std::regex line(
      "\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} pid=\\d+ DOS "
      "OP_OPEN\\(25\\) \"/data/x.dat\" error=0 ticks=0\r\n"
      "[^\r\n]+ DOS OP_NEXT\\(24\\) \"/data/x.dat\" error=33 \\(end of file\\) "
      "ticks=2\r\n");
  EXPECT_TRUE(std::regex_match(Log(), line)) << Log();
}

TEST_F(TraceLogTest, KeepsWhatTheLogAlreadyHolds) {
  std::ofstream(log_name_, std::ios::binary) << "earlier line\r\n";
  drv_TraceOp(&fcb_, nullptr, "DOS", OP_CLOSE, 0, 0);
  const std::string log = Log();
  // rfind with start 0 checks that the earlier content is still the prefix.
  EXPECT_EQ(log.rfind("earlier line\r\n", 0), 0u) << log;
  EXPECT_NE(log.find("OP_CLOSE(7)"), std::string::npos) << log;
}

// Bytes written before and after the trace must frame its line. The second write succeeding shows
// that drv_TraceOp left the caller's handle open.
TEST_F(TraceLogTest, WritesThroughAHeldHandleAndLeavesItOpen) {
  uint32_t handle = 0;
  ASSERT_EQ(__OsCreateFile(log_name_.c_str(), &handle, 0), 0);
  uint32_t put = 0;
  ASSERT_EQ(__OsWriteFile(handle, 3, "A\r\n", &put), 0);
  fcb_.trace_handle = handle;
  fcb_.trace_name = nullptr;  // the held handle is enough
  drv_TraceOp(&fcb_, nullptr, "DOS", OP_FLUSH, 0, 0);
  ASSERT_EQ(__OsWriteFile(handle, 3, "Z\r\n", &put), 0) << "handle was closed";
  EXPECT_EQ(__OsCloseFile(handle), 0);
  const std::string log = Log();
  EXPECT_EQ(log.rfind("A\r\n", 0), 0u) << log;
  EXPECT_NE(log.find("OP_FLUSH(29)"), std::string::npos) << log;
  EXPECT_EQ(log.substr(log.size() - 3), "Z\r\n") << log;
}

// Three cases: no control block, no log name, and a log name in a folder that does not exist. None
// of them may create the log or the missing folder.
TEST_F(TraceLogTest, NothingWrittenWhenThereIsNowhereToWrite) {
  drv_TraceOp(nullptr, nullptr, "DOS", OP_OPEN, 0, 0);
  fcb_.trace_name = nullptr;
  drv_TraceOp(&fcb_, nullptr, "DOS", OP_OPEN, 0, 0);
  std::string unreachable = (folder_ / "missing" / "DOS.LOG").string();
  fcb_.trace_name = unreachable.data();
  drv_TraceOp(&fcb_, nullptr, "DOS", OP_OPEN, 0, 0);
  EXPECT_FALSE(fs::exists(log_name_));
  EXPECT_FALSE(fs::exists(folder_ / "missing"));
}

// Another writer holds the log with a sharing mode that denies writers: the
// open is refused with 32, tried kTraceOpenAttempts times, and the log is
// neither created anew nor cut.
TEST_F(TraceLogTest, GivesUpWhileAnotherWriterHoldsTheLog) {
  std::ofstream(log_name_, std::ios::binary) << "earlier line\r\n";
  uint32_t holder = 0;
  ASSERT_EQ(__OsOpenFile(log_name_.c_str(), &holder, kAccessReadWrite | kShareDenyWrite),
            0);
  // While the holder denies writers, the trace writes nothing. After the holder closes, the next
  // trace appends normally.
  drv_TraceOp(&fcb_, nullptr, "DOS", OP_OPEN, 0, 0);
  EXPECT_EQ(Log(), "earlier line\r\n");
  ASSERT_EQ(__OsCloseFile(holder), 0);
  drv_TraceOp(&fcb_, nullptr, "DOS", OP_CLOSE, 0, 0);
  EXPECT_NE(Log().find("OP_CLOSE(7)"), std::string::npos) << Log();
}

// The opens column is the number of open calls expected. Sharing violations are retried up to
// kTraceOpenAttempts, while access denied stops after the first open.
TEST(TraceLogRetry, RetriesOnlyWhileAnotherWriterHoldsTheLog) {
  const struct {
    const char* what;
    int error;     // the answer of a refused open
    int refusals;  // opens refused before the log is free
    int opens;     // opens the trace tries
    bool written;
  } kCases[] = {
      {"held for two attempts", kErrSharingViolation, 2, kTraceOpenAttempts, true},
      {"held throughout", kErrSharingViolation, 100, kTraceOpenAttempts, false},
      {"access denied", kErrAccessDenied, 100, 1, false},
  };
  for (const auto& c : kCases) {
    MemoryFiles files;
    files.Put("DOS.LOG", "earlier\r\n");
    ScopedFileServices use(files);
    int refused = 0;
    // The fault applies to every open for which match returns true. match counts its calls, so the
    // first c.refusals opens fail with c.error and the later ones pass.
    FaultPlan refusal(FileService::kOpen, 1, /*keep_failing=*/true, c.error);
    refusal.match = [&](const MemoryCall&) { return refused++ < c.refusals; };
    files.Fail(refusal);
    char log[] = "DOS.LOG";
    Drv_FCB fcb{};
    fcb.trace_name = log;
    drv_TraceOp(&fcb, nullptr, "DOS", OP_OPEN, 0, 0);
    EXPECT_EQ(files.Count(FileService::kOpen), c.opens) << c.what;
    // The log already exists, so no create may happen. Every handle must be closed again, even
    // after refused opens.
    EXPECT_EQ(files.Count(FileService::kCreate), 0) << c.what;
    EXPECT_EQ(files.OpenHandles(), 0) << c.what;
    const std::string bytes = files.Get("DOS.LOG").value_or("");
    EXPECT_EQ(bytes.rfind("earlier\r\n", 0), 0u) << c.what;
    EXPECT_EQ(bytes.find("OP_OPEN(25)") != std::string::npos, c.written)
        << c.what << ": " << bytes;
  }
}

}  // namespace

}  // namespace q9dos
