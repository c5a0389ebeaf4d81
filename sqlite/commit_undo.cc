/*
 * Undoes a commit by writing back the original bytes of each pending write and then cutting the
 * file to its size before the commit. The constructor keeps pointers into `pending`, so `pending`
 * must outlive this object. Restore returns "" on success or a description of the exception.
 */
#include "sqlite/commit_undo.h"

#include <cstring>

#include "host/opcodes.h"
#include "layout/base/record_error.h"

namespace q9dos {

CommitUndo::CommitUndo(uint64_t size, const PendingWrites& pending) : size_(size) {
  // Writes with no original bytes have nothing to restore and are skipped.
  for (const PendingWrites::Write& write : pending.Writes())
    if (!write.original.empty()) originals_.emplace(write.position, &write.original);
}

std::string CommitUndo::Restore(DosFile* file) const {
  try {
    for (const auto& [position, original] : originals_) {
      // Each original is copied into the host record buffer and then put at its position with its
      // own length.
      memcpy(file->Host().Record(), original->data(), original->size());
      file->Must(OP_PUT_POS_LEN, {position, original->size()});
    }
    // A write of no bytes at a position cuts the file there.
    file->Must(OP_PUT_POS_LEN, {static_cast<uintptr_t>(size_ + 1), 0});
    file->Must(OP_FLUSH);
    return "";
  } catch (...) {
    return DescribeCurrentException();
  }
}

}  // namespace q9dos
