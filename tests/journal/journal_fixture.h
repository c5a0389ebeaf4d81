// A folder of its own for each test, a driver session, and data files of
// numbered records: record n (1-based) of a file holds `length` bytes of
// the value (n * 7 + seed) mod 251, so that every record of every version
// of a file is told from the others.
#ifndef Q9_TESTS_JOURNAL_JOURNAL_FIXTURE_H_
#define Q9_TESTS_JOURNAL_JOURNAL_FIXTURE_H_

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "layout/session/driver_session.h"

namespace q9dos {

std::vector<uint8_t> NumberedRecords(uint32_t length, uint64_t first, uint64_t count,
                                     int seed);
std::string FileBytes(const std::filesystem::path& path);
void WriteBytesTo(const std::filesystem::path& path, const std::string& bytes);

class JournalTest : public ::testing::Test {
 protected:
  static constexpr uint32_t kLength = 50;

  void SetUp() override;
  void TearDown() override;

  std::string PathOf(const std::string& name) const { return (dir_ / name).string(); }
  // Makes `name` with `count` numbered records of kLength bytes.
  void MakeFile(const std::string& name, uint64_t count, int seed = 0);
  // Declares `name` (which undoes an unfinished change) and opens it
  // shared to read and write.
  std::unique_ptr<DosFile> Open(const std::string& name,
                                uint32_t record_length = kLength);

  std::filesystem::path dir_;
  DriverSession session_{SessionOptions{}};
};

}  // namespace q9dos

#endif  // Q9_TESTS_JOURNAL_JOURNAL_FIXTURE_H_
