// The fixture of the in-memory record operation tests: one declared file
// over an in-memory file, opened on demand.
#ifndef Q9_TESTS_RECOPS_RECORD_OPS_FIXTURE_H_
#define Q9_TESTS_RECOPS_RECORD_OPS_FIXTURE_H_

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "runtime/testing/memory_files.h"
#include "tests/recops/record_file.h"
#include "tests/support/decl_fixture.h"

namespace q9dos {

// 25 bytes: two whole 10-byte records and a short one of 5.
constexpr char kLetters25[] = "ABCDEFGHIJKLMNOPQRSTUVWXY";

class RecordOpsTest : public ::testing::Test {
 protected:
  void SetUp() override { DeclFixture::ResetHost(); }
  void TearDown() override { DeclFixture::ResetHost(); }

  // Puts `bytes` in the file, declares it with `record_len` and opens it.
  RecordFile& Open(const std::string& bytes, uint32_t record_len = 10,
                   uint32_t mode = kModeShared, uint8_t attributes = 0) {
    files_.Put(name_, bytes);
    file_ = std::make_unique<RecordFile>(name_, record_len, attributes);
    EXPECT_EQ(file_->Open(mode), 0);
    return *file_;
  }
  // The file's bytes as the host has them.
  std::string Bytes() const { return files_.Get(name_).value_or("<none>"); }

  MemoryFiles files_;
  ScopedFileServices use_{files_};
  const std::string name_ = FullFileName("REC.DAT");
  std::unique_ptr<RecordFile> file_;
};

}  // namespace q9dos

#endif  // Q9_TESTS_RECOPS_RECORD_OPS_FIXTURE_H_
