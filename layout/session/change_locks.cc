/*
 * Takes the byte-range locks that our programs share on the lock file: byte 0 for the writer and
 * bytes 1 to 64 as reader slots. ChangeLocks records which ranges it holds, so a second Take does
 * nothing and ReleaseAll and the destructor unlock only those. Each wait goes through Poll, which
 * retries only while the answer is a sharing violation. ReadingLock wraps one ChangeLocks for a
 * reader's statement.
 */
#include "layout/session/change_locks.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "host/host_errors.h"
#include "layout/base/record_error.h"

namespace q9dos {

namespace {

constexpr uint32_t kWriterByte = 0;
constexpr uint32_t kFirstReaderSlot = 1;
constexpr uint32_t kReaderSlots = 64;

// Tries `attempt` until it no longer answers 32 or `wait_ms` have passed,
// pausing a little longer each time (up to 25 ms).
template <typename Attempt>
int Poll(int32_t wait_ms, Attempt attempt) {
  using Clock = std::chrono::steady_clock;
  // A wait of 0 ms still makes one attempt, since the deadline is checked only after it.
  const Clock::time_point until = Clock::now() + std::chrono::milliseconds(wait_ms);
  std::chrono::milliseconds pause(1);
  for (;;) {
    const int error = attempt();
    // Any other answer, 0 included, ends the wait at once; past the deadline, 32 is returned.
    if (error != kErrSharingViolation || Clock::now() >= until) return error;
    std::this_thread::sleep_for(pause);
    // Pauses run 1, 2, 4, 8, 16, then 25 ms on each later try.
    pause = std::min(pause * 2, std::chrono::milliseconds(25));
  }
}

}  // namespace

std::string LockFileName(const std::string& data_file) {
  return SideFileName(data_file, ".q9lock");
}

ChangeLocks::ChangeLocks(const std::string& data_file) {
  const std::string name = LockFileName(data_file);
  const int error = file_.OpenOrCreate(name);
  if (error != 0)
    throw RecordError(error, name +
                                 ": cannot open or make the lock file that our "
                                 "programs share");
}

ChangeLocks::~ChangeLocks() { ReleaseAll(); }

int ChangeLocks::Wait(int32_t wait_ms, uint32_t offset, uint32_t length) {
  return Poll(wait_ms, [&] { return file_.Lock(offset, length); });
}

int ChangeLocks::TakeWriter(int32_t wait_ms) {
  if (writer_) return 0;
  const int error = Wait(wait_ms, kWriterByte, 1);
  // Set only on success, so ReleaseAll never unlocks a range this object does not hold.
  writer_ = error == 0;
  return error;
}

int ChangeLocks::TakeAllReaders(int32_t wait_ms) {
  if (all_readers_) return 0;
  // One lock over all 64 slots, which fails while any reader holds one.
  const int error = Wait(wait_ms, kFirstReaderSlot, kReaderSlots);
  all_readers_ = error == 0;
  return error;
}

int ChangeLocks::TryReaderSlot() {
  for (uint32_t slot = kFirstReaderSlot; slot < kFirstReaderSlot + kReaderSlots; ++slot) {
    const int error = file_.Lock(slot, 1);
    if (error == 0) {
      reader_slot_ = slot;
      return 0;
    }
    // A held slot moves on to the next one; any other error stops the search. With all 64 held,
    // the 32 lets Poll try again.
    if (error != kErrSharingViolation) return error;
  }
  return kErrSharingViolation;
}

int ChangeLocks::TakeReader(int32_t wait_ms) {
  if (reader_slot_ != 0) return 0;
  return Poll(wait_ms, [&] { return TryReaderSlot(); });
}

void ChangeLocks::ReleaseAll() {
  // Unlocks in the reverse of the order a writer takes them: reader slots first, W last.
  if (reader_slot_ != 0) file_.Unlock(reader_slot_, 1);
  if (all_readers_) file_.Unlock(kFirstReaderSlot, kReaderSlots);
  if (writer_) file_.Unlock(kWriterByte, 1);
  reader_slot_ = 0;
  all_readers_ = writer_ = false;
}

void ReadingLock::Take(const std::string& data_file, int32_t wait_ms) {
  if (locks_ != nullptr) return;
  // A file that no writer of ours has changed has no lock file, and a
  // reader leaves none behind.
  if (!SideFileExists(LockFileName(data_file))) return;
  // Built in a local so that locks_ stays null when the open fails or a throw follows.
  std::unique_ptr<ChangeLocks> locks;
  try {
    locks = std::make_unique<ChangeLocks>(data_file);
  } catch (const RecordError&) {
    return;
  }
  const int error = locks->TakeReader(wait_ms);
  if (error == kErrSharingViolation)
    throw RecordError(
        error,
        BusySentence(data_file, "another program of ours is changing it", wait_ms));
  if (error != 0) throw RecordError(error, LockFileName(data_file) + ": lock");
  locks_ = std::move(locks);
}

std::string BusySentence(const std::string& data_file, const std::string& holder,
                         int32_t wait_ms) {
  // Rounds up: 30000 ms gives 30, 1500 gives 2 and 1 gives 1, which reads "1 second".
  const int32_t seconds = (wait_ms + 999) / 1000;
  return data_file + ": busy: " + holder + " (waited " + std::to_string(seconds) +
         (seconds == 1 ? " second)" : " seconds)");
}

}  // namespace q9dos
