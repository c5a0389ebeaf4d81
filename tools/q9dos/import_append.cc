#include "tools/q9dos/import_append.h"

#include <cstring>

#include "host/host_errors.h"
#include "host/opcodes.h"
#include "layout/base/record_error.h"
#include "tools/q9dos/import_target.h"

namespace q9dos {

namespace {

void Lock(DosFile& file, const std::string& name) {
  const CallResult locked = file.Call(OP_LOCK_WAIT, {kImportLockWaitSeconds});
  if (locked.error == kErrSharingViolation)
    throw RecordError(kErrSharingViolation,
                      name + ": another program holds the file's lock (waited " +
                          std::to_string(kImportLockWaitSeconds) + " seconds)");
  file.Check(OP_LOCK_WAIT, locked);
}

// Writes the records at the file's end, then makes them reach the file.
void WriteAll(DosFile& file, const std::vector<uint8_t>& records) {
  const uint32_t length = file.Host().RecordLen();
  for (size_t at = 0; at < records.size(); at += length) {
    std::memcpy(file.Host().Record(), records.data() + at, length);
    file.Must(OP_ADD);
  }
  file.Must(OP_FLUSH);
}

// A length of 0 written at position end + 1 cuts the file there.
void CutBack(DosFile& file, uint32_t end, const std::string& name,
             const RecordError& failure) {
  const CallResult cut = file.Call(OP_PUT_POS_LEN, {uintptr_t{end} + 1, 0});
  if (cut.error == 0) return;
  throw RecordError(failure.HostError(),
                    std::string(failure.what()) + "; cutting " + name + " back to its " +
                        std::to_string(end) + " bytes failed too (error " +
                        cut.Message() +
                        "), so records of this import may remain at its end");
}

}  // namespace

void AppendUnderLock(DosFile& file, const std::vector<uint8_t>& records,
                     const std::string& name, bool force) {
  Lock(file, name);
  // Closing the file gives the lock back as well, so an unlock that fails
  // leaves nothing held.
  struct Unlock {
    DosFile& file;
    ~Unlock() { file.Call(OP_UNLOCK); }
  } unlock{file};
  const uint32_t end = static_cast<uint32_t>(file.Must(OP_BYTES).value);
  if (!force) RequireWholeRecords(name, end, file.Host().RecordLen());
  try {
    WriteAll(file, records);
  } catch (const RecordError& failure) {
    CutBack(file, end, name, failure);
    throw;
  }
}

}  // namespace q9dos
