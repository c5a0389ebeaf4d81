/*
 * Gives the journal tests their shared helpers: numbered record data, whole-file reads and writes,
 * and a fixture that puts each test in a fresh folder and opens its files through one driver
 * session. SetUp has to run before MakeFile, PathOf or Open, since all three build paths under
 * dir_. TearDown keeps the folder when the test failed.
 */
#include "tests/journal/journal_fixture.h"

#include <fstream>
#include <sstream>

#include "host/opcodes.h"

namespace q9dos {

namespace fs = std::filesystem;

// Each record is one repeated byte, (n * 7 + seed) mod 251; record 1 with seed 0 is all 7, and
// record 3 with seed 1 is all 22.
std::vector<uint8_t> NumberedRecords(uint32_t length, uint64_t first, uint64_t count,
                                     int seed) {
  std::vector<uint8_t> bytes;
  for (uint64_t n = first; n < first + count; ++n)
    bytes.insert(bytes.end(), length, static_cast<uint8_t>((n * 7 + seed) % 251));
  return bytes;
}

std::string FileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteBytesTo(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

void JournalTest::SetUp() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  // The folder is named after the suite and the test, and it is emptied first so that nothing from
  // an earlier run is left in it.
  dir_ = fs::current_path() / (std::string(info->test_suite_name()) + "_" + info->name());
  fs::remove_all(dir_);
  fs::create_directories(dir_);
}

void JournalTest::TearDown() {
  std::error_code ignored;
  if (!HasFailure()) fs::remove_all(dir_, ignored);
}

void JournalTest::MakeFile(const std::string& name, uint64_t count, int seed) {
  const std::vector<uint8_t> records = NumberedRecords(kLength, 1, count, seed);
  WriteBytesTo(dir_ / name, std::string(records.begin(), records.end()));
}

std::unique_ptr<DosFile> JournalTest::Open(const std::string& name,
                                           uint32_t record_length) {
  auto file = session_.Declare(PathOf(name), record_length, {});
  file->Must(OP_OPEN, {kModeShared});
  return file;
}

}  // namespace q9dos
