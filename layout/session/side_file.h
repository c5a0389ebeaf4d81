// A file of our own beside a data file (its lock file, its journal), read
// and written straight through the host's file services rather than the
// driver: it holds no records.
#ifndef Q9_LAYOUT_SESSION_SIDE_FILE_H_
#define Q9_LAYOUT_SESSION_SIDE_FILE_H_

#include <cstdint>
#include <string>

namespace q9dos {

class SideFile {
 public:
  SideFile() = default;
  ~SideFile();
  SideFile(SideFile&& other) noexcept;
  SideFile& operator=(SideFile&& other) noexcept;
  SideFile(const SideFile&) = delete;
  SideFile& operator=(const SideFile&) = delete;

  // Opens an existing file for reading and writing, sharing it with every
  // other open. Returns the host error: 0, or 2 when there is none.
  int Open(const std::string& name);
  // As Open, reading only.
  int OpenToRead(const std::string& name);
  // Makes the file, empty, or cuts an existing one to nothing; throws
  // RecordError.
  void Create(const std::string& name);
  // Opens the file, making it when there is none (two programs may race to
  // make it). Returns the host error.
  int OpenOrCreate(const std::string& name);

  bool IsOpen() const { return handle_ != 0; }
  const std::string& Name() const { return name_; }

  // Reads up to `count` bytes at `offset`; returns how many it got (fewer
  // at the end). Throws RecordError.
  uint32_t ReadAt(uint64_t offset, void* out, uint32_t count);
  // Writes `count` bytes at `offset`; throws RecordError unless all went.
  void WriteAt(uint64_t offset, const void* bytes, uint32_t count);
  uint64_t Size();
  // Makes what was written durable; throws RecordError.
  void Commit();
  // Locks or unlocks a byte range: 0, or the host error (32 when another
  // open holds any of it).
  int Lock(uint32_t offset, uint32_t length);
  int Unlock(uint32_t offset, uint32_t length);
  void Close();

 private:
  [[noreturn]] void Fail(const char* what, int error) const;
  void Seek(uint64_t offset);

  uint32_t handle_ = 0;
  std::string name_;
};

// The name of our file `suffix` beside `data_file`: beside the file that
// the name leads to through symbolic links, so that every name of the
// data file finds the same lock file and journal.
std::string SideFileName(const std::string& data_file, const char* suffix);

// Removes the file `name`: 0, or the host error (2 when there is none).
int RemoveSideFile(const std::string& name);

// Whether a file `name` exists.
bool SideFileExists(const std::string& name);

// Why the side file `name` of `data_file` may not be one of ours, or "":
// it is a link or not a plain file, or it belongs to a user who could not
// have written the data file (its owner is neither this program's user nor
// the data file's, and the data file is not writable by the side file's
// group or by everyone). A journal such a user left must not change the
// file. Windows guards a folder by its access lists: "".
std::string SideFileTrustProblem(const std::string& name, const std::string& data_file);

// Makes the entry of `file` in its folder durable (on POSIX, an fsync of
// the folder; Windows keeps names with the file's own data). 0, or the
// host error.
int CommitFolderOf(const std::string& file);

}  // namespace q9dos

#endif  // Q9_LAYOUT_SESSION_SIDE_FILE_H_
