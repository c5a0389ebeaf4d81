// The trace settings that a new control block reads from section XNDOS of
// the user's profile, and the trace of each call.
#include "driver/frame/trace_settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "driver/fcb/control_block.h"
#include "host/host_errors.h"
#include "host/opcodes.h"
#include "runtime/testing/allocation_faults.h"
#include "tests/support/decl_fixture.h"
#include "tests/support/scoped_profile.h"

namespace q9dos {

namespace {

// Reads the whole file as bytes, in binary mode, so line ends come back as they were written.
std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// Each test starts and ends with a reset host. TearDown also disarms any allocation fault a test
// left armed, so that it cannot fire in the next test.
class TraceSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override { DeclFixture::ResetHost(); }
  void TearDown() override {
    ClearAllocationFault();
    DeclFixture::ResetHost();
  }

  // Builds a fresh control block for `file` under `entries`.
  static void Build(DeclFixture* file, const ScopedProfile::Entries& entries) {
    // The profile entries exist only while Build runs, so the block has to read them during this
    // first call.
    ScopedProfile profile(entries);
    file->Call(OP_NOOP_92);
    ASSERT_EQ(DeclFixture::Error(), 0);
    ASSERT_NE(file->fcb(), nullptr);
  }
};

// Only the low byte of Profile counts: 256 gives 0, which turns tracing off, and 257 gives 1. With
// tracing off, no log name is kept and Details 3 is dropped.
TEST_F(TraceSettingsTest, ProfileTakesTheLowByte) {
  DeclFixture file;
  Build(&file, {{"Profile", "256"}, {"Details", "3"}});
  EXPECT_EQ(Field(file.fcb()->profiling), 0);
  EXPECT_EQ(Field(file.fcb()->trace_name), nullptr);
  EXPECT_EQ(Field(file.fcb()->details), 0) << "details need tracing on";

  DeclFixture traced;
  Build(&traced, {{"Profile", "257"}});
  EXPECT_EQ(Field(traced.fcb()->profiling), 1);
}

// An empty TraceFile entry counts as no entry, so the first two cases both fall back to DOS.LOG.
TEST_F(TraceSettingsTest, TraceFileDefaultsToDosLog) {
  const struct {
    ScopedProfile::Entries entries;
    const char* name;
  } kCases[] = {
      {{{"Profile", "1"}}, "DOS.LOG"},
      {{{"Profile", "1"}, {"TraceFile", ""}}, "DOS.LOG"},
      {{{"Profile", "1"}, {"TraceFile", "calls.log"}}, "calls.log"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    DeclFixture file;
    Build(&file, c.entries);
    EXPECT_STREQ(file.fcb()->trace_name, c.name);
  }
}

// Declaration attribute 0x02 makes Details depend on a whole /ALLOWDETAILS option, matched in any
// case among other options. A longer or shorter word, as in the X and missing-L cases, does not
// count.
TEST_F(TraceSettingsTest, DetailsNeedAllowDetailsWhenTheDeclarationSaysSo) {
  const struct {
    uint8_t attributes;  // declaration bit 1 is attrs bit 0
    const char* options;
    uint8_t details;
  } kCases[] = {
      {0x00, "", 7},
      {0x02, "", 0},
      {0x02, "/ALLOWDETAILS", 7},
      {0x02, "/FILEBUFFERS=4 /aLLowDetails /QUICKSCAN", 7},
      {0x02, "/ALLOWDETAILSX", 0},
      {0x02, "/XALLOWDETAILS", 0},
      {0x02, "/ALLOWDETAIL", 0},
      {0x01, "", 7},  // declaration bit 0 has no effect
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.options) + " attributes " + std::to_string(c.attributes));
    DeclFixture file;
    file.SetAttributes(c.attributes);
    file.SetOptions(c.options);
    Build(&file, {{"Profile", "1"}, {"Details", "263"}});  // low byte 7
    EXPECT_EQ(Field(file.fcb()->details), c.details);
  }
}

// The block is built under Profile 0. A later call under Profile 1 reuses that block, so profiling
// stays 0.
TEST_F(TraceSettingsTest, ReadOnceInTheLifeOfABlock) {
  DeclFixture file;
  Build(&file, {{"Profile", "0"}});
  ScopedProfile now_on(ScopedProfile::Entries{{"Profile", "1"}});
  file.Call(OP_NOOP_92);
  EXPECT_EQ(Field(file.fcb()->profiling), 0);
}

TEST_F(TraceSettingsTest, TracedCallsReachTheLogWithTheirKey) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / "q9_trace_settings_test";
  std::filesystem::create_directories(folder);
  const std::string log = (folder / "calls.log").string();
  // Removing the log first means that any text found in it was written by this test's calls.
  std::filesystem::remove(log);
  DeclFixture file;
  Build(&file, {{"Profile", "1"}, {"TraceFile", log}});
  Drv_KCB kcb{};
  kcb.number = 7;
  KeyDecl key_decl{};
  key_decl.kcb = &kcb;
  DeclFixture::Push("value");
  DeclFixture::Push("name");

  // Call 34 is made with a key whose block number is 7, and it fails with error 80. The trace
  // records its code, its key and that error, as well as the earlier OP_NOOP_92 call.
  file.Call(34, {reinterpret_cast<uintptr_t>(&key_decl)});

  const std::string text = ReadFile(log);
  std::filesystem::remove_all(folder);
  EXPECT_NE(text.find("OP_NOOP_92(92)"), std::string::npos) << text;
  EXPECT_NE(text.find("(34)"), std::string::npos) << text;
  EXPECT_NE(text.find("key=7"), std::string::npos) << text;
  EXPECT_NE(text.find("error=80"), std::string::npos) << text;
}

// Every allocation failed in turn while tracing is on: a block that traces
// always has a log name.
TEST_F(TraceSettingsTest, NoMemoryForTheLogNameLeavesTracingOff) {
  ScopedProfile profile(ScopedProfile::Entries{{"Profile", "1"}});
  DeclFixture file;
  bool name_failed = false;
  // Fails allocation n once, for n = 1, 2 and so on. The loop ends at the first n that no
  // allocation reaches, so every allocation of a block build has been failed once. Each block that
  // is found is destroyed, so that the next call builds a new one.
  for (uint64_t n = 1;; ++n) {
    SCOPED_TRACE("allocation " + std::to_string(n));
    DeclFixture::ResetHost();
    const uint64_t fired = AllocationFaultsFired();
    FailAllocation(n, /*persist=*/false);
    file.Call(OP_NOOP_92);
    const bool faulted = AllocationFaultsFired() != fired;
    ClearAllocationFault();
    if (const Drv_FCB* fcb = file.fcb()) {
      EXPECT_EQ(fcb->profiling != 0, fcb->trace_name != nullptr);
      name_failed |= faulted && fcb->profiling == 0;
      DestroyFcb(&file.decl());
    }
    if (!faulted) break;
  }
  EXPECT_TRUE(name_failed) << "the sweep reached the log name";
}

}  // namespace

}  // namespace q9dos
