// The implementations that the contract suite runs against, behind one small
// interface: where test files live, how to put and get their bytes without
// the services under test, and which table to put in force.
#ifndef Q9_TESTS_FILES_FILE_BACKEND_H_
#define Q9_TESTS_FILES_FILE_BACKEND_H_

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "runtime/files/file_services_table.h"
#include "runtime/testing/memory_files.h"

namespace q9dos {

class FileBackend {
 public:
  virtual ~FileBackend() = default;
  // The name of a file called `leaf` as the services see it.
  virtual std::string Path(const std::string& leaf) const = 0;
  virtual void Put(const std::string& leaf, const std::string& bytes) = 0;
  virtual std::optional<std::string> Get(const std::string& leaf) const = 0;
  virtual const FileServices* Services() = 0;
  // Real folders, OS permissions and sparse files: platform services only.
  virtual bool IsPlatform() const = 0;
};

class MemoryBackend : public FileBackend {
 public:
  std::string Path(const std::string& leaf) const override { return leaf; }
  void Put(const std::string& leaf, const std::string& bytes) override {
    files_.Put(leaf, bytes);
  }
  std::optional<std::string> Get(const std::string& leaf) const override {
    return files_.Get(leaf);
  }
  const FileServices* Services() override { return files_.Services(); }
  bool IsPlatform() const override { return false; }

 private:
  MemoryFiles files_;
};

// Files in a fresh temporary folder, removed afterwards.
class PlatformBackend : public FileBackend {
 public:
  PlatformBackend() {
    static std::atomic<int> serial{0};
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    folder_ = std::filesystem::temp_directory_path() /
              ("q9files-" + std::to_string(stamp) + "-" + std::to_string(serial++));
    std::filesystem::create_directories(folder_);
  }
  ~PlatformBackend() override {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  std::string Path(const std::string& leaf) const override {
    return (folder_ / leaf).string();
  }
  void Put(const std::string& leaf, const std::string& bytes) override {
    std::ofstream out(folder_ / leaf, std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  std::optional<std::string> Get(const std::string& leaf) const override {
    std::ifstream in(folder_ / leaf, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  const FileServices* Services() override { return PlatformFileServices(); }
  bool IsPlatform() const override { return true; }
  const std::filesystem::path& folder() const { return folder_; }

 private:
  std::filesystem::path folder_;
};

struct BackendKind {
  const char* name;
  std::unique_ptr<FileBackend> (*make)();
};

inline void PrintTo(const BackendKind& kind, std::ostream* os) { *os << kind.name; }

inline std::vector<BackendKind> AllBackends() {
  return {{"Memory", [] { return std::unique_ptr<FileBackend>(new MemoryBackend); }},
          {"Platform", [] { return std::unique_ptr<FileBackend>(new PlatformBackend); }}};
}

}  // namespace q9dos

#endif  // Q9_TESTS_FILES_FILE_BACKEND_H_
