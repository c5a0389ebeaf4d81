// What a commit needs to put its file back when the host fails it part-way
// (a full disk, a write error): the file's size before the commit, and the
// bytes of each record of the file that the commit rewrites, as they were.
//
// Putting back writes those records again and cuts what the commit
// appended, so the file ends byte for byte as it was before the commit.
#ifndef Q9_SQLITE_COMMIT_UNDO_H_
#define Q9_SQLITE_COMMIT_UNDO_H_

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "layout/session/driver_session.h"
#include "sqlite/pending_writes.h"

namespace q9dos {

class CommitUndo {
 public:
  // `size` is the file's size in bytes, read under the commit's lock;
  // `pending` the writes whose originals the commit has just checked to be
  // still in the file.
  CommitUndo(uint64_t size, const PendingWrites& pending);

  // Puts the file back through `file`; "" or why it could not be done.
  std::string Restore(DosFile* file) const;

 private:
  uint64_t size_;
  std::map<uint32_t, const std::vector<uint8_t>*> originals_;  // position -> bytes
};

}  // namespace q9dos

#endif  // Q9_SQLITE_COMMIT_UNDO_H_
