// Exact host file-service calls and host allocations of the record paths.
// Times belong to the benchmark; these counts are exact, so a change that
// adds a host call or an allocation to a record path fails here.
//
// Every case walks 200 records of 100 bytes of a file opened through OP_OPEN
// (in memory) and counts the calls of each __Os* service made by the walk
// alone: opening, OP_SET before the walk and closing are not counted.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "host/opcodes.h"
#include "runtime/api/host_api.h"
#include "runtime/testing/allocation_faults.h"
#include "runtime/testing/file_service_counter.h"
#include "runtime/testing/memory_files.h"
#include "tests/recops/record_file.h"
#include "tests/support/decl_fixture.h"

namespace q9dos {

namespace {

constexpr uint32_t kRecordLen = 100;
constexpr uint32_t kRecords = 200;
// Coprime with kRecords, so the OP_GET walk visits every record once.
constexpr uint32_t kGetStride = 37;
constexpr char kBigWindow[] = "/FILEBUFFERS=128";

// The services a record path may use; every other one must stay at 0.
struct ServiceCounts {
  uint64_t seek = 0, read = 0, write = 0, get_pos = 0, get_len = 0, lock = 0, unlock = 0;
};

std::string Describe(const ServiceCounts& c) {
  return "seek " + std::to_string(c.seek) + ", read " + std::to_string(c.read) +
         ", write " + std::to_string(c.write) + ", get_pos " + std::to_string(c.get_pos) +
         ", get_len " + std::to_string(c.get_len) + ", lock " + std::to_string(c.lock) +
         ", unlock " + std::to_string(c.unlock);
}

struct CountCase {
  const char* label;
  int32_t opcode;
  uint32_t mode;
  const char* options;
  ServiceCounts walk;  // calls of the whole 200-record walk
};

// Mode 0x12 buffers through a window of 1024 bytes (10 records of 100), or
// 64 KiB with /FILEBUFFERS=128 (the whole 20,000-byte file); a window load is
// a seek and a read, a flush of written records a seek and a write. Mode
// 0x42 goes to the host for every record: a read asks the length first
// (position, length, seek back), then seeks and reads; an append locks, asks
// the length, seeks, writes and unlocks. /FILEBUFFERS does not turn the
// window on in mode 0x42.
const CountCase kCases[] = {
    // Forward: one load per 10 records (20 loads), or one for the file.
    {"next 0x12", OP_NEXT, 0x12, "", {20, 20, 0, 0, 0, 0, 0}},
    {"next 0x12 fb128", OP_NEXT, 0x12, kBigWindow, {1, 1, 0, 0, 0, 0, 0}},
    {"next 0x42", OP_NEXT, 0x42, "", {400, 200, 0, 200, 200, 0, 0}},
    {"next 0x42 fb128", OP_NEXT, 0x42, kBigWindow, {400, 200, 0, 200, 200, 0, 0}},
    // Backward: a window loaded for a step back ends at the record, so it
    // holds the 10 records before it too (or the whole file), as forward.
    {"previous 0x12", OP_PREVIOUS, 0x12, "", {20, 20, 0, 0, 0, 0, 0}},
    {"previous 0x12 fb128", OP_PREVIOUS, 0x12, kBigWindow, {1, 1, 0, 0, 0, 0, 0}},
    // The first step back from OP_SET asks the length once more, to find
    // the last record.
    {"previous 0x42", OP_PREVIOUS, 0x42, "", {401, 200, 0, 201, 201, 0, 0}},
    {"previous 0x42 fb128", OP_PREVIOUS, 0x42, kBigWindow, {401, 200, 0, 201, 201, 0, 0}},
    // Positioned reads, 37 records apart: each lies outside the window the
    // last one loaded, except with a window holding the whole file.
    {"get 0x12", OP_GET, 0x12, "", {200, 200, 0, 0, 0, 0, 0}},
    {"get 0x12 fb128", OP_GET, 0x12, kBigWindow, {1, 1, 0, 0, 0, 0, 0}},
    {"get 0x42", OP_GET, 0x42, "", {400, 200, 0, 200, 200, 0, 0}},
    {"get 0x42 fb128", OP_GET, 0x42, kBigWindow, {400, 200, 0, 200, 200, 0, 0}},
    // Appends to an empty file: a flush each time the window is full (19
    // with 10 records a window; the last window stays unwritten), none at
    // all with the big window.
    {"add 0x12", OP_ADD, 0x12, "", {19, 0, 19, 0, 0, 0, 0}},
    {"add 0x12 fb128", OP_ADD, 0x12, kBigWindow, {0, 0, 0, 0, 0, 0, 0}},
    {"add 0x42", OP_ADD, 0x42, "", {400, 0, 200, 200, 200, 200, 200}},
    {"add 0x42 fb128", OP_ADD, 0x42, kBigWindow, {400, 0, 200, 200, 200, 200, 200}},
};

void PrintTo(const CountCase& c, std::ostream* out) { *out << c.label; }

class HostCallCountsTest : public ::testing::TestWithParam<CountCase> {
 protected:
  void SetUp() override { DeclFixture::ResetHost(); }
  void TearDown() override { DeclFixture::ResetHost(); }

  MemoryFiles files_;
  ScopedFileServices use_{files_};
  const std::string name_ = FullFileName("COUNTS.DAT");
};

std::string FileOfRecords() {
  std::string bytes;
  for (uint32_t r = 0; r < kRecords; ++r)
    bytes += std::string(kRecordLen, static_cast<char>('A' + r % 26));
  return bytes;
}

TEST_P(HostCallCountsTest, WalkMakesExactlyTheseCallsAndNoAllocation) {
  const CountCase& c = GetParam();
  const bool append = c.opcode == OP_ADD;
  files_.Put(name_, append ? std::string() : FileOfRecords());
  FileDeclaration declaration;
  declaration.name = name_;
  declaration.record_len = kRecordLen;
  declaration.options = c.options;
  HostFile file(&DOS, declaration);
  ASSERT_EQ(file.Call(OP_OPEN, {c.mode}).error, 0);
  ASSERT_EQ(file.Call(OP_SET).error, 0);
  file.SetRecord(std::string(kRecordLen, 'w'));

  const uint64_t allocations = AllocationCount();
  FileServiceCounter counter;
  for (uint32_t i = 0; i < kRecords; ++i) {
    const uintptr_t pos = (i * kGetStride) % kRecords * kRecordLen + 1;
    const CallResult r =
        c.opcode == OP_GET ? file.Call(OP_GET, {pos}) : file.Call(c.opcode);
    ASSERT_EQ(r.error, 0) << "record " << i;
  }
  ServiceCounts got;
  got.seek = counter.Count(FileService::kSeek);
  got.read = counter.Count(FileService::kRead);
  got.write = counter.Count(FileService::kWrite);
  got.get_pos = counter.Count(FileService::kGetPos);
  got.get_len = counter.Count(FileService::kGetLen);
  got.lock = counter.Count(FileService::kLock);
  got.unlock = counter.Count(FileService::kUnlock);
  const uint64_t others = counter.Total() - got.seek - got.read - got.write -
                          got.get_pos - got.get_len - got.lock - got.unlock;
  EXPECT_EQ(Describe(got), Describe(c.walk));
  EXPECT_EQ(others, 0u) << "open, create, close, commit, remove or truncate";
  EXPECT_EQ(AllocationCount() - allocations, 0u) << "host allocations";
}

INSTANTIATE_TEST_SUITE_P(RecordPaths, HostCallCountsTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<CountCase>& info) {
                           std::string name;
                           for (const char* p = info.param.label; *p != '\0'; ++p)
                             name += (*p == ' ') ? '_' : *p;
                           return name;
                         });

}  // namespace

}  // namespace q9dos
