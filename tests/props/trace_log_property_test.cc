// The trace log through properties, on in-memory files: lines appended by
// the program, a new log name, tracing switched off, with and without the
// log held open by the host.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "driver/fcb/control_block.h"
#include "host/file_services.h"
#include "host/host_errors.h"
#include "runtime/testing/memory_files.h"
#include "tests/props/property_test_fixture.h"
#include "tests/support/scoped_profile.h"

namespace q9dos {

namespace {

class TraceLogPropertyTest : public PropertyTest {
 protected:
  // Declares the file with tracing switched on by the program.
  void DeclareTraced(const std::string& log) {
    Declare();
    ASSERT_EQ(Set("29443", log), 0);
    files_.ClearLog();
  }

  std::string Log(const std::string& name) { return files_.Get(name).value_or("<none>"); }

  // A handle to `name` as the host holds it, stored in the block.
  uint32_t HoldOpen(const std::string& name) {
    uint32_t handle = 0;
    EXPECT_EQ(__OsOpenFile(name.c_str(), &handle, kAccessReadWrite), 0);
    fcb()->trace_handle = handle;
    files_.ClearLog();
    return handle;
  }

  ScopedProfile profile_{{}};  // the profile traces nothing
  MemoryFiles files_;
  ScopedFileServices use_files_{files_};
};

TEST_F(TraceLogPropertyTest, SwitchingOnTracesTheCallItselfWithZeroTicks) {
  Declare();
  // The host's clock runs for a few ticks first, so a call that measured
  // from no start at all would report them.
  Qor$clock();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(Get("29443"), "");
  EXPECT_EQ(Set("29443", "trace.log"), 0);
  EXPECT_EQ(Field(fcb()->profiling), 1);
  const std::string log = Log("trace.log");
  const size_t line_end = log.find("\r\n");
  ASSERT_NE(line_end, std::string::npos) << log;
  const std::string line = log.substr(0, line_end);
  EXPECT_NE(line.find("OP_SET_PROP(71)"), std::string::npos) << line;
  EXPECT_EQ(line.substr(line.size() - 8), " ticks=0") << line;
  EXPECT_EQ(Get("29443"), "trace.log");
}

TEST_F(TraceLogPropertyTest, AppendCreatesAMissingLogThenAppends) {
  DeclareTraced("trace.log");
  files_.Remove("trace.log");
  EXPECT_EQ(Set("29442", "first line"), 0);
  EXPECT_EQ(Log("trace.log").rfind("first line\r\n", 0), 0u) << "at the start";
  EXPECT_EQ(Set("29442", std::string("two\0bytes", 9)), 0);
  const std::string log = Log("trace.log");
  EXPECT_NE(log.find(std::string("\r\ntwo\0bytes\r\n", 13)), std::string::npos)
      << "the value's full length, after what was there";
  EXPECT_EQ(files_.Count(FileService::kCreate), 1);
  EXPECT_EQ(files_.OpenHandles(), 0);
}

TEST_F(TraceLogPropertyTest, NothingIsWrittenWhileNotTraced) {
  Declare();
  EXPECT_EQ(Set("29442", "lost"), 0);
  EXPECT_TRUE(files_.Names().empty());
  EXPECT_TRUE(files_.Calls().empty());
}

// A log that exists but cannot be opened is never created anew (which would
// cut it to nothing): neither the appended line nor the call's trace line
// reaches it, and the call reports nothing.
TEST_F(TraceLogPropertyTest, ExistingLogThatCannotBeOpenedIsLeftAlone) {
  for (int error : {kErrSharingViolation, kErrAccessDenied}) {
    SCOPED_TRACE(error);
    DeclareTraced("busy.log");
    files_.Put("busy.log", "kept\r\n");
    FaultPlan plan(FileService::kOpen, 1, /*keep_failing=*/true, error);
    plan.name = "busy.log";
    files_.Fail(plan);
    EXPECT_EQ(Set("29442", "text"), 0);
    EXPECT_EQ(Log("busy.log"), "kept\r\n");
    EXPECT_EQ(files_.Count(FileService::kCreate), 0);
    files_.ClearFaults();
    DestroyFcb(&file_.decl());
  }
}

TEST_F(TraceLogPropertyTest, HeldLogIsWrittenThroughTheHostsHandle) {
  DeclareTraced("held.log");
  files_.Put("held.log", "x");
  const uint32_t handle = HoldOpen("held.log");
  EXPECT_EQ(Set("29442", "line"), 0);
  EXPECT_EQ(Log("held.log").rfind("xline\r\n", 0), 0u);
  EXPECT_EQ(files_.Count(FileService::kOpen), 0);
  EXPECT_EQ(files_.Count(FileService::kClose), 0);
  EXPECT_EQ(Field(fcb()->trace_handle), handle);
  __OsCloseFile(handle);
}

TEST_F(TraceLogPropertyTest, RenamingClosesTheHeldLog) {
  DeclareTraced("held.log");
  files_.Put("held.log", "");
  HoldOpen("held.log");
  EXPECT_EQ(Set("29443", "other.log"), 0);
  EXPECT_EQ(Field(fcb()->trace_handle), 0u);
  EXPECT_EQ(files_.OpenHandles(), 0);
  EXPECT_EQ(Get("29443"), "other.log");
  EXPECT_EQ(Log("held.log"), "");
  EXPECT_NE(Log("other.log").find("OP_SET_PROP(71)"), std::string::npos)
      << "the renaming call is traced into the new log";
}

TEST_F(TraceLogPropertyTest, SwitchingOffKeepsTheHeldLogOpen) {
  DeclareTraced("held.log");
  files_.Put("held.log", "");
  const uint32_t handle = HoldOpen("held.log");
  EXPECT_EQ(Set("29443", ""), 0);
  EXPECT_EQ(Field(fcb()->profiling), 0);
  EXPECT_EQ(Field(fcb()->trace_name), nullptr);
  EXPECT_EQ(Field(fcb()->trace_handle), handle);
  EXPECT_EQ(files_.OpenHandles(), 1);
  EXPECT_EQ(Log("held.log"), "") << "the switching call is not traced";
  EXPECT_EQ(Get("29443"), "");
  __OsCloseFile(handle);
}

TEST_F(TraceLogPropertyTest, NoMemoryForANewNameKeepsTheOldOne) {
  DeclareTraced("trace.log");
  FailAllocation(3, /*persist=*/false);  // value, property, then the name
  EXPECT_EQ(Set("29443", "a-much-longer-name.log"), kErrNotEnoughMemory);
  EXPECT_EQ(Get("29443"), "trace.log");
}

}  // namespace

}  // namespace q9dos
