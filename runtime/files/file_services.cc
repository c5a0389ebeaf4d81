// The __Os* entry points: each forwards to the table in force.
#include "host/file_services.h"

#include "runtime/files/file_services_table.h"

namespace q9dos {

namespace {
// The table in force; it stays null until the first call, which fills in the platform table.
const FileServices* g_services = nullptr;

// Every entry point and accessor goes through here, so the platform table is picked on first use
// and a table set earlier is kept.
const FileServices& Table() {
  if (g_services == nullptr) g_services = PlatformFileServices();
  return *g_services;
}
}  // namespace

const FileServices* CurrentFileServices() { return &Table(); }

// Passing null puts the platform table back. The previous table is returned so that a caller can
// restore it afterwards.
const FileServices* SetFileServices(const FileServices* services) {
  // Because Table() runs first, the previous value is never null, even before any entry point has
  // been called.
  const FileServices* previous = &Table();
  g_services = services != nullptr ? services : PlatformFileServices();
  return previous;
}

extern "C" {

// Each entry point returns the table's result unchanged, so error numbers come from whichever
// implementation is in force.
int __OsOpenFile(const char* name, uint32_t* handle, uint32_t mode) {
  return Table().open(name, handle, mode);
}
int __OsCreateFile(const char* name, uint32_t* handle, uint32_t attributes) {
  return Table().create(name, handle, attributes);
}
int __OsCloseFile(uint32_t handle) { return Table().close(handle); }
int __OsReadFile(uint32_t handle, uint32_t count, void* buf, uint32_t* got) {
  return Table().read(handle, count, buf, got);
}
int __OsWriteFile(uint32_t handle, uint32_t count, const void* buf, uint32_t* put) {
  return Table().write(handle, count, buf, put);
}
int __OsSeekFile(uint32_t handle, uint32_t offset, uint32_t origin) {
  return Table().seek(handle, offset, origin);
}
int __OsCommitFile(uint32_t handle) { return Table().commit(handle); }
// Deletion goes to the table's remove entry.
int __OsDeleteFile(const char* name) { return Table().remove(name); }
int __OsFileTruncate(uint32_t handle) { return Table().truncate(handle); }
int __OsGetFilePos(uint32_t handle, uint32_t* pos) {
  return Table().get_pos(handle, pos);
}
int __OsGetFileLen(uint32_t handle, uint32_t* len) {
  return Table().get_len(handle, len);
}
int __OsLockFile(uint32_t handle, uint32_t offset, uint32_t length) {
  return Table().lock(handle, offset, length);
}
int __OsUnlockFile(uint32_t handle, uint32_t offset, uint32_t length) {
  return Table().unlock(handle, offset, length);
}

}  // extern "C"

}  // namespace q9dos
