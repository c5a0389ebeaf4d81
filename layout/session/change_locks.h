// The locks that our programs take on a data file NAME between each other,
// on bytes of a file of their own, NAME.q9lock, that holds nothing. They
// live apart from the data file because a byte-range lock on Windows keeps
// other programs from reading the locked bytes: a lock on the data file's
// bytes would stop the application's reads.
//
//   W (byte 0)         one writer of ours at a time, from before its
//                      journal is written until after it is removed;
//   R (bytes 1..N)     a reader of ours holds one of these slots for a
//                      statement; a writer takes them all, last, while it
//                      applies its change, so that no reader of ours sees
//                      part of it.
//
// A writer takes W, then the driver's lock, then every R; a reader takes
// one R only. Every wait is bounded and ends in "busy" (host error 32).
// Locks end with their handle, so a killed process holds none.
#ifndef Q9_LAYOUT_SESSION_CHANGE_LOCKS_H_
#define Q9_LAYOUT_SESSION_CHANGE_LOCKS_H_

#include <cstdint>
#include <memory>
#include <string>

#include "layout/session/side_file.h"

namespace q9dos {

// How long a program of ours waits for another one's lock unless its
// user says otherwise.
constexpr int32_t kDefaultLockWaitMs = 30000;

// The name of the lock file of `data_file`.
std::string LockFileName(const std::string& data_file);

class ChangeLocks {
 public:
  // Opens (or makes) the lock file of `data_file`; throws RecordError when
  // it can be neither opened nor made.
  explicit ChangeLocks(const std::string& data_file);
  ~ChangeLocks();
  ChangeLocks(const ChangeLocks&) = delete;
  ChangeLocks& operator=(const ChangeLocks&) = delete;

  // Each waits up to `wait_ms` and returns 0, or 32 when the lock stayed
  // held by another program (or another open of this one), or the host
  // error of a failed lock.
  int TakeWriter(int32_t wait_ms);
  int TakeAllReaders(int32_t wait_ms);
  int TakeReader(int32_t wait_ms);
  // Gives back whatever this object holds.
  void ReleaseAll();

 private:
  int Wait(int32_t wait_ms, uint32_t offset, uint32_t length);
  int TryReaderSlot();

  SideFile file_;
  bool writer_ = false;
  bool all_readers_ = false;
  uint32_t reader_slot_ = 0;  // 0: none held
};

// A reader of ours for a statement: one R slot of `data_file`, so that no
// change of ours is applied while it reads. Where there is no lock file
// (no writer of ours has changed the file yet), or it cannot be opened (a
// folder the reader may not write), it holds nothing and makes none; a
// reader may then see part of the very first change of ours to the file.
class ReadingLock {
 public:
  ReadingLock() = default;
  // Takes a slot, waiting up to `wait_ms`; throws RecordError (32, "busy")
  // when a change of ours held them all that long. Holding one already,
  // does nothing.
  void Take(const std::string& data_file, int32_t wait_ms);
  void Release() { locks_.reset(); }
  bool Held() const { return locks_ != nullptr; }

 private:
  std::unique_ptr<ChangeLocks> locks_;
};

// "busy" (32) naming what was waited for: "NAME: busy: another program of
// ours is changing it (waited 30 seconds)".
std::string BusySentence(const std::string& data_file, const std::string& holder,
                         int32_t wait_ms);

}  // namespace q9dos

#endif  // Q9_LAYOUT_SESSION_CHANGE_LOCKS_H_
