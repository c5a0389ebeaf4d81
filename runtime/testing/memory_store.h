// The plain in-memory file system behind MemoryFiles: named byte arrays,
// handles with their own positions, sharing between opens and byte-range
// locks, with the same rules as the platform services (runtime/files/open_mode.h,
// runtime/files/file_position.h). It knows nothing of logging or faults.
#ifndef Q9_RUNTIME_TESTING_MEMORY_STORE_H_
#define Q9_RUNTIME_TESTING_MEMORY_STORE_H_

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runtime/files/open_mode.h"

namespace q9dos {

class MemoryStore {
 public:
  // The name and bytes of a file; a handle keeps its file alive even when
  // the name is removed from the store.
  struct File {
    std::string bytes;
  };
  struct Lock {
    uint32_t handle;
    uint64_t offset;
    uint64_t length;
  };

  std::map<std::string, std::shared_ptr<File>>& files() { return files_; }
  const std::map<std::string, std::shared_ptr<File>>& files() const { return files_; }
  int OpenHandles() const { return static_cast<int>(handles_.size()); }
  int HeldLocks() const { return static_cast<int>(locks_.size()); }

  int Open(const char* name, uint32_t mode, uint32_t* handle);
  int Create(const char* name, uint32_t* handle);
  int Close(uint32_t handle);
  // `limit` caps the bytes transferred (for short and torn transfers).
  int Read(uint32_t handle, uint32_t count, void* buf, uint32_t limit, uint32_t* got);
  int Write(uint32_t handle, uint32_t count, const void* buf, uint32_t limit,
            uint32_t* put);
  int Seek(uint32_t handle, uint32_t offset, uint32_t origin);
  int Commit(uint32_t handle);
  int Remove(const char* name);
  int Truncate(uint32_t handle);
  int GetPos(uint32_t handle, uint32_t* pos);
  int GetLen(uint32_t handle, uint32_t* len);
  int LockRange(uint32_t handle, uint32_t offset, uint32_t length);
  int UnlockRange(uint32_t handle, uint32_t offset, uint32_t length);

  // Whether `handle` is open (a failed close frees it regardless).
  bool IsOpen(uint32_t handle) const { return handles_.count(handle) != 0; }

 private:
  struct Handle {
    std::shared_ptr<File> file;
    OpenIntent intent;
    uint64_t position = 0;
  };

  Handle* Find(uint32_t handle);
  bool SharingConflict(const File* file, const OpenIntent& wanted) const;
  uint32_t AddHandle(std::shared_ptr<File> file, const OpenIntent& intent);

  static constexpr uint32_t kFirstHandle = 0x100;
  std::map<std::string, std::shared_ptr<File>> files_;
  std::map<uint32_t, Handle> handles_;
  std::vector<Lock> locks_;
  uint32_t next_handle_ = kFirstHandle;
};

}  // namespace q9dos

#endif  // Q9_RUNTIME_TESTING_MEMORY_STORE_H_
