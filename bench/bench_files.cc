/*
 * Keeps the run's single temporary folder in a file-scope string and builds every benchmark path
 * from it, so MakeBenchFolder must succeed before BenchPath or SharedDataFile is used.
 * SharedDataFile caches one data file per record length in a static map, so each file is written
 * only once per run. Each file is written in 1 MiB blocks of whole records filled by FillRecord
 * and then read through once. RemoveBenchFolder deletes the folder and clears the name, so a
 * second call does nothing.
 */
#include "bench/bench_files.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <vector>

namespace q9dos {

namespace {

std::string g_folder;

std::string ParentFolder() {
  // The first of the two variables that is set and not empty is used. If neither is, the folder is
  // /tmp.
  for (const char* name : {"Q9_BENCH_DIR", "TMPDIR"}) {
    const char* value = getenv(name);
    if (value != nullptr && *value != '\0') return value;
  }
  return "/tmp";
}

// Writes the records in 1 MiB blocks, then reads the file once to warm the
// page cache. Returns false when a write fails.
bool WriteDataFile(DataFile* file) {
  const int fd = open(file->path.c_str(), O_CREAT | O_TRUNC | O_RDWR | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  // With 100-byte records this gives 10485 records per block. Only the last block can be shorter.
  const uint64_t per_block = std::max<uint64_t>(1, (1u << 20) / file->record_len);
  std::vector<uint8_t> block(per_block * file->record_len);
  bool ok = true;
  for (uint64_t first = 0; ok && first < file->records; first += per_block) {
    const uint64_t count = std::min(per_block, file->records - first);
    for (uint64_t i = 0; i < count; ++i)
      FillRecord(&block[i * file->record_len], file->record_len, first + i);
    const size_t size = count * file->record_len;
    ok = pwrite(fd, block.data(), size, static_cast<off_t>(first * file->record_len)) ==
         static_cast<ssize_t>(size);
  }
  // Reads the whole file once after writing it and throws the bytes away. The loop stops at end of
  // file or when a write has failed.
  for (off_t at = 0; ok && pread(fd, block.data(), block.size(), at) > 0;)
    at += static_cast<off_t>(block.size());
  close(fd);
  return ok;
}

}  // namespace

bool MakeBenchFolder(std::string* why) {
  std::string pattern = ParentFolder() + "/q9bench.XXXXXX";
  // mkdtemp replaces the XXXXXX inside `pattern` in place, so afterwards `pattern` holds the name
  // of the folder it made.
  if (mkdtemp(pattern.data()) == nullptr) {
    *why = "cannot make a folder in " + ParentFolder();
    return false;
  }
  g_folder = pattern;
  return true;
}

void RemoveBenchFolder() {
  if (g_folder.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(g_folder, ignored);
  g_folder.clear();
}

std::string BenchPath(const std::string& name) { return g_folder + "/" + name; }

uint64_t BenchFileBytes() {
  const char* value = getenv("Q9_BENCH_MB");
  // A value that is unset, zero, negative or unreadable by atof falls back to 100 MB. For example,
  // 0.5 gives 500000 bytes.
  double megabytes = value != nullptr ? atof(value) : 100.0;
  if (megabytes <= 0) megabytes = 100.0;
  return static_cast<uint64_t>(megabytes * 1e6);
}

const DataFile& SharedDataFile(uint32_t record_len) {
  static std::map<uint32_t, DataFile> files;
  // try_emplace adds a default entry only for a new record length. Later calls find that entry and
  // return it without writing anything.
  auto [it, made] = files.try_emplace(record_len);
  DataFile& file = it->second;
  if (!made) return file;
  file.record_len = record_len;
  // Only whole records are counted: 100000000 / 1024 = 97656 records, which is 99999744 bytes.
  file.records = BenchFileBytes() / record_len;
  file.bytes = file.records * record_len;
  file.path = BenchPath("DATA" + std::to_string(record_len) + ".DAT");
  // When a write fails, the path is cleared and the file's sizes are kept as they are.
  if (!WriteDataFile(&file)) file.path.clear();
  return file;
}

void FillRecord(uint8_t* record, uint32_t record_len, uint64_t index) {
  for (uint32_t i = 0; i < record_len; ++i)
    record[i] = static_cast<uint8_t>(index * 31 + i);
}

}  // namespace q9dos
