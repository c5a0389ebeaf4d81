// Every operation code from 0 to 255 through DOS, against one table of the
// complete driver: which strings the frame takes, whether it takes a key,
// rebuilds a block not in use, pushes a string result or answers failure
// with 1, and whether a row serves the code.
//
// Each code runs on a closed file with in-memory file services and the
// trace on, so what the frame did can be read from the host's side: the
// string stack, the bookkeeping calls and the trace line (which names the
// key). The host's state check refuses codes that need an open file, so no
// row reads or writes data here.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "driver/frame/operation_table.h"
#include "host/host_errors.h"
#include "host/opcodes.h"
#include "runtime/testing/bookkeeping_log.h"
#include "runtime/testing/memory_files.h"
#include "runtime/testing/string_stack_watch.h"
#include "tests/support/decl_fixture.h"
#include "tests/support/scoped_profile.h"

namespace q9dos {

namespace {

// Which part of the driver serves a code.
enum class Owner { kNone, kDriver, kFileOps, kRecOps, kProps };

struct Expected {
  int32_t code;
  const char* sets;  // R rebuild, 1 first string, 2 second string, K key,
                     // T string result, F flag result
  Owner owner;
};

// Codes not listed belong to no set and have no row.
constexpr Expected kTable[] = {
    {1, "", Owner::kRecOps},     {2, "F", Owner::kNone},     {4, "", Owner::kRecOps},
    {5, "1K", Owner::kNone},     {6, "K", Owner::kNone},     {7, "R", Owner::kFileOps},
    {9, "R1", Owner::kFileOps},  {10, "R", Owner::kFileOps}, {13, "", Owner::kFileOps},
    {14, "F", Owner::kRecOps},   {15, "K", Owner::kNone},    {16, "", Owner::kRecOps},
    {17, "K", Owner::kNone},     {20, "", Owner::kRecOps},   {21, "", Owner::kRecOps},
    {23, "RT", Owner::kFileOps}, {24, "", Owner::kRecOps},   {25, "R", Owner::kFileOps},
    {27, "", Owner::kRecOps},    {28, "K", Owner::kNone},    {29, "", Owner::kFileOps},
    {30, "", Owner::kRecOps},    {31, "", Owner::kRecOps},   {32, "", Owner::kRecOps},
    {33, "K", Owner::kNone},     {34, "12K", Owner::kNone},  {37, "R", Owner::kFileOps},
    {38, "R1", Owner::kFileOps}, {41, "", Owner::kRecOps},   {42, "K", Owner::kNone},
    {43, "", Owner::kRecOps},    {44, "K", Owner::kNone},    {45, "K", Owner::kNone},
    {46, "K", Owner::kNone},     {47, "K", Owner::kNone},    {48, "R", Owner::kFileOps},
    {50, "", Owner::kRecOps},    {51, "", Owner::kRecOps},   {52, "", Owner::kRecOps},
    {53, "", Owner::kRecOps},    {54, "", Owner::kRecOps},   {55, "", Owner::kRecOps},
    {57, "K", Owner::kNone},     {59, "", Owner::kRecOps},   {60, "R1T", Owner::kFileOps},
    {61, "T", Owner::kRecOps},   {62, "KT", Owner::kNone},   {63, "1", Owner::kRecOps},
    {64, "1K", Owner::kNone},    {66, "1", Owner::kRecOps},  {67, "1K", Owner::kNone},
    {71, "R12", Owner::kProps},  {72, "1T", Owner::kProps},  {73, "", Owner::kDriver},
    {78, "R12", Owner::kNone},   {79, "1T", Owner::kNone},   {82, "", Owner::kRecOps},
    {85, "R12K", Owner::kProps}, {86, "1KT", Owner::kProps}, {88, "R1", Owner::kNone},
    {89, "R1K", Owner::kNone},   {90, "R1", Owner::kNone},   {91, "", Owner::kDriver},
    {92, "", Owner::kDriver},    {93, "", Owner::kDriver},
};

Expected ExpectedFor(int32_t code) {
  for (const Expected& e : kTable) {
    if (e.code == code) return e;
  }
  return {code, "", Owner::kNone};
}

bool Has(const Expected& e, char set) { return std::strchr(e.sets, set) != nullptr; }

const char* OwnerName(Owner owner) {
  switch (owner) {
    case Owner::kDriver:
      return "driver";
    case Owner::kFileOps:
      return "file operations";
    case Owner::kRecOps:
      return "record operations";
    case Owner::kProps:
      return "properties";
    case Owner::kNone:
      break;
  }
  return "nobody";
}

int32_t LastCreatedFlag() {
  for (auto log = BookkeepingLog(); !log.empty(); log.pop_back()) {
    if (log.back().kind == BookkeepingEvent::kUpdateState) {
      return log.back().created;
    }
  }
  return -1;
}

class OperationCodesTest : public ::testing::Test {
 protected:
  void SetUp() override { DeclFixture::ResetHost(); }
  void TearDown() override { DeclFixture::ResetHost(); }

  ScopedProfile profile_{{{"Profile", "1"}, {"TraceFile", "trace.log"}}};
  MemoryFiles files_;
  ScopedFileServices use_files_{files_};
};

TEST_F(OperationCodesTest, FrameTakesAndGivesWhatTheSetsSay) {
  Drv_KCB key{};
  key.number = 7;
  KeyDecl key_decl{};
  key_decl.kcb = &key;
  const auto key_slot = reinterpret_cast<uintptr_t>(&key_decl);

  for (int32_t code = 0; code <= 255; ++code) {
    if (code == OP_QUERY) continue;
    const Expected e = ExpectedFor(code);
    SCOPED_TRACE("code " + std::to_string(code) + " sets \"" + e.sets + "\"");
    DeclFixture file;
    file.Call(OP_NOOP_92);  // a block that is not in use
    ASSERT_NE(file.fcb(), nullptr);
    DeclFixture::ResetHost();
    files_.Remove("trace.log");
    for (const char* s : {"s3", "s2", "s1"}) DeclFixture::Push(s);

    const uintptr_t value = file.Call(code, {key_slot});

    const int32_t error = DeclFixture::Error();
    if (Has(e, 'T')) {
      ASSERT_GE(StringStackDepth(), 1u) << "a string result";
      PopStringResult();
    }
    const size_t taken = 3 - StringStackDepth();
    EXPECT_EQ(taken, Has(e, '2') ? 2u : Has(e, '1') ? 1u : 0u);
    if (taken < 3) {
      EXPECT_EQ(PopStringResult(), taken == 0   ? "s1"
                                   : taken == 1 ? "s2"
                                                : "s3")
          << "strings are taken from the top";
    }
    const std::string trace = files_.Get("trace.log").value_or("");
    EXPECT_NE(trace.find("(" + std::to_string(code) + ")"), std::string::npos) << trace;
    EXPECT_EQ(trace.find("key=7") != std::string::npos, Has(e, 'K')) << trace;
    EXPECT_EQ(LastCreatedFlag(), Has(e, 'R') ? 1 : 0) << "rebuilt";
    if (e.owner == Owner::kNone) {
      EXPECT_EQ(error, kErrNotServed);
    } else {
      EXPECT_NE(error, kErrNotServed) << "served by the " << OwnerName(e.owner);
    }
    if (error != 0) {
      EXPECT_EQ(value, Has(e, 'F') ? 1u : 0u) << "flag result";
    }
  }
}

TEST_F(OperationCodesTest, QueryIsAnsweredBeforeTheFrame) {
  DeclFixture file;
  DeclFixture::Push("s1");
  EXPECT_EQ(file.Call(OP_QUERY), 0u);
  EXPECT_EQ(StringStackDepth(), 1u);
  EXPECT_TRUE(BookkeepingLog().empty());
  EXPECT_FALSE(files_.Exists("trace.log"));
  EXPECT_EQ(FindOperationRow(OP_QUERY), nullptr);
}

// A code has a row exactly when the table names a part of the driver for it.
TEST_F(OperationCodesTest, RowsServeExactlyTheCodesOfTheTable) {
  for (int32_t code = 0; code <= 255; ++code) {
    const Expected e = ExpectedFor(code);
    SCOPED_TRACE("code " + std::to_string(code) + " of the " + OwnerName(e.owner));
    EXPECT_EQ(FindOperationRow(code) != nullptr, e.owner != Owner::kNone);
  }
}

}  // namespace

}  // namespace q9dos
