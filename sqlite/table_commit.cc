#include "sqlite/table_commit.h"

#include <cstring>
#include <map>

#include "host/host_errors.h"
#include "host/opcodes.h"
#include "layout/base/record_error.h"
#include "sqlite/append_check.h"
#include "sqlite/commit_undo.h"
#include "sqlite/commit_writes.h"

namespace q9dos {

namespace {

// How long a commit waits for another program to give up the file's lock.
constexpr uintptr_t kLockWaitSeconds = 5;

// Holds the file's lock for a scope.
class FileLock {
 public:
  explicit FileLock(DosFile* file) : file_(file) {}
  ~FileLock() {
    if (held_) file_->Call(OP_UNLOCK);
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  // The driver's answer: error 0 when the lock is held.
  CallResult Take() {
    const CallResult result = file_->Call(OP_LOCK_WAIT, {kLockWaitSeconds});
    held_ = result.error == 0;
    return result;
  }

 private:
  DosFile* file_;
  bool held_ = false;
};

// "" or why the pending writes cannot go to the file as it is now.
std::string CommitProblem(DosTable* table, DosFile* file) {
  const PendingWrites& pending = *table->pending;
  const uint32_t length = table->source->RecordLength();
  if (pending.HasAppends()) {
    const std::string problem =
        AppendProblem(table->source->Arguments().file, file->Must(OP_BYTES).value, length,
                      pending.AppendCount(), IsOpenShared(file));
    if (!problem.empty()) return problem;
  }
  std::map<uint32_t, const std::vector<uint8_t>*> expected;  // position -> bytes read
  for (const PendingWrites::Write& write : pending.Writes())
    if (!write.original.empty()) expected.emplace(write.position, &write.original);
  for (const auto& [position, original] : expected) {
    const CallResult result = file->Call(OP_GET_LEN, {position, length});
    if (result.error != kErrEndOfFile) file->Check(OP_GET_LEN, result);
    if (result.error != 0 || file->Host().Fcb()->last_bytes < length ||
        memcmp(file->Host().Record(), original->data(), length) != 0)
      return "the record at position " + std::to_string(position) +
             " was changed by another program since this transaction read it";
  }
  return "";
}

}  // namespace

int CommitPendingWrites(DosTable* table) {
  if (table->pending == nullptr || table->pending->Empty()) return SQLITE_OK;
  const std::string& name = table->source->Arguments().file;
  try {
    // A block handle, where the source has them, writes many appended
    // records in one call.
    BorrowedFile file(table->source.get(), /*block=*/true);
    FileLock lock(file.get());
    const CallResult locked = lock.Take();
    if (locked.error == kErrSharingViolation)
      return TableError(table, SQLITE_BUSY,
                        "commit: " + name + " stayed locked by another program for " +
                            std::to_string(kLockWaitSeconds) +
                            " seconds; nothing was written (COMMIT again to retry)");
    file->Check(OP_LOCK_WAIT, locked);
    const std::string problem = CommitProblem(table, file.get());
    if (!problem.empty())
      return TableError(table, SQLITE_BUSY,
                        "commit: " + problem +
                            "; nothing was written (ROLLBACK, then "
                            "run the transaction again)");
    const CommitUndo undo(file->Must(OP_BYTES).value, *table->pending);
    try {
      WritePendingWrites(*table->pending, file.get(), table->source->RecordLength());
    } catch (...) {
      const std::string failure = DescribeCurrentException();
      const std::string restore = undo.Restore(file.get());
      // The other open files may hold the bytes of the failed writes.
      table->source->CloseIdleFilesExcept(file.get());
      if (restore.empty())
        return TableError(
            table, SQLITE_IOERR,
            "commit: " + failure + "; the file was put back as it was before the commit");
      return TableError(table, SQLITE_IOERR,
                        "commit: " + failure + "; putting the file back failed too (" +
                            restore + "), so part of the commit may be in the file");
    }
    table->source->CloseIdleFilesExcept(file.get());
    return SQLITE_OK;
  } catch (...) {
    return TableError(table, SQLITE_IOERR,
                      "commit: " + DescribeCurrentException() + "; nothing was written");
  }
}

}  // namespace q9dos
