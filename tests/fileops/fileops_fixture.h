// Helpers for the file operation tests: full names as the driver makes
// them, a temporary folder for real files, and a few readers of a declared
// file's control block.
#ifndef Q9_TESTS_FILEOPS_FILEOPS_FIXTURE_H_
#define Q9_TESTS_FILEOPS_FILEOPS_FIXTURE_H_

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "driver/bufio/buffered_file.h"
#include "host/driver_services.h"
#include "host/records.h"
#include "runtime/api/host_api.h"
#include "runtime/testing/allocation_faults.h"
#include "tests/support/decl_fixture.h"

namespace q9dos {

// A declaration of `name` with a record of `record_len` bytes.
inline FileDeclaration Declaration(const std::string& name, uint32_t record_len,
                                   const std::string& options = "",
                                   uint8_t attributes = 0) {
  FileDeclaration declaration;
  declaration.name = name;
  declaration.record_len = record_len;
  declaration.options = options;
  declaration.attributes = attributes;
  return declaration;
}

// The full name the driver gives `name` when it opens the file.
inline std::string FullName(const std::string& name) {
  char full[260];
  EXPECT_EQ(drv_ChkName(name.c_str(), full, ".", 0), 0) << name;
  return full;
}

// A fresh folder in the system's temporary folder, removed afterwards.
class TempFolder {
 public:
  TempFolder() {
    static std::atomic<int> serial{0};
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    folder_ = std::filesystem::temp_directory_path() /
              ("q9fileops-" + std::to_string(stamp) + "-" + std::to_string(serial++));
    std::filesystem::create_directories(folder_);
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  std::string Path(const std::string& leaf) const { return (folder_ / leaf).string(); }
  void Put(const std::string& leaf, const std::string& bytes) const {
    std::ofstream out(folder_ / leaf, std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  // The file's bytes, or "<missing>".
  std::string Get(const std::string& leaf) const {
    std::ifstream in(folder_ / leaf, std::ios::binary);
    if (!in) return "<missing>";
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  std::filesystem::path folder_;
};

// The open file's BufferedFile of a declared file, or null.
inline BufferedFile* BufferedFileOf(HostFile& file) {
  return file.Fcb() == nullptr ? nullptr : Field(file.Fcb()->file);
}

// Puts `bytes` into the window of an open file at `offset`, as a record
// write would: in buffered mode they stay unwritten until a flush.
inline void WriteThroughWindow(HostFile& file, uint32_t offset,
                               const std::string& bytes) {
  BufferedFile* buffered = BufferedFileOf(file);
  ASSERT_NE(buffered, nullptr);
  ASSERT_EQ(buffered->Seek(offset), 0);
  ASSERT_EQ(buffered->Write(bytes.data(), static_cast<uint32_t>(bytes.size())),
            static_cast<int32_t>(bytes.size()));
}

// Keeps allocation faults from leaking into the next test.
class ClearsAllocationFaults : public ::testing::Test {
 protected:
  void SetUp() override { DeclFixture::ResetHost(); }
  void TearDown() override {
    ClearAllocationFault();
    DeclFixture::ResetHost();
  }
};

}  // namespace q9dos

#endif  // Q9_TESTS_FILEOPS_FILEOPS_FIXTURE_H_
