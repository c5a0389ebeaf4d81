#include "layout/session/guarded_change.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "host/host_errors.h"
#include "host/opcodes.h"
#include "layout/base/record_fit.h"
#include "layout/session/change_journal.h"
#include "layout/session/change_recovery.h"
#include "layout/session/change_undo.h"

namespace q9dos {

void RecordChange::Overwrite(uint64_t position, const uint8_t* bytes) {
  overwrites_[position].assign(bytes, bytes + length_);
}

void RecordChange::Append(const uint8_t* bytes, size_t size) {
  appended_.insert(appended_.end(), bytes, bytes + size);
}

void RecordChange::Append(std::vector<uint8_t>&& records) {
  if (appended_.empty())
    appended_ = std::move(records);
  else
    Append(records.data(), records.size());
}

namespace {

// A run of neighbouring overwritten records, at most as many as one driver
// call moves.
struct Run {
  uint64_t offset;  // 0-based
  std::vector<uint8_t> bytes;
};

std::vector<Run> OverwriteRuns(const RecordChange& change, uint32_t capacity) {
  const uint32_t length = change.RecordLength();
  std::vector<Run> runs;
  for (const auto& [position, bytes] : change.Overwrites()) {
    const uint64_t offset = position - 1;
    if (runs.empty() || runs.back().offset + runs.back().bytes.size() != offset ||
        runs.back().bytes.size() / length == capacity)
      runs.push_back({offset, {}});
    runs.back().bytes.insert(runs.back().bytes.end(), bytes.begin(), bytes.end());
  }
  return runs;
}

int32_t WaitSeconds(int32_t wait_ms) { return (wait_ms + 999) / 1000; }

// Holds the driver's lock on the file for a scope.
class DriverLock {
 public:
  explicit DriverLock(DosFile& file) : file_(file) {}
  ~DriverLock() {
    if (held_) file_.Call(OP_UNLOCK);
  }
  DriverLock(const DriverLock&) = delete;
  DriverLock& operator=(const DriverLock&) = delete;
  void Take(int32_t wait_ms) {
    const CallResult locked =
        file_.Call(OP_LOCK_WAIT, {static_cast<uintptr_t>(WaitSeconds(wait_ms))});
    if (locked.error == kErrSharingViolation)
      throw ChangeRefused(
          kErrSharingViolation,
          BusySentence(file_.Name(), "another program holds its lock", wait_ms) +
              "; nothing was written");
    file_.Check(OP_LOCK_WAIT, locked);
    held_ = true;
  }

 private:
  DosFile& file_;
  bool held_ = false;
};

void Refuse(const std::string& name, int error, const std::string& holder,
            int32_t wait_ms) {
  if (error == kErrSharingViolation)
    throw ChangeRefused(error,
                        BusySentence(name, holder, wait_ms) + "; nothing was written");
  throw RecordError(error, LockFileName(name) + ": lock");
}

// Reads `size` bytes at `offset` through the file's record buffer.
void ReadBytes(DosFile& file, uint64_t offset, uint8_t* out, size_t size) {
  const uint32_t capacity = file.Host().RecordLen();
  for (size_t done = 0; done < size;) {
    const uint32_t part = static_cast<uint32_t>(std::min<size_t>(capacity, size - done));
    file.Must(OP_GET_LEN, {static_cast<uintptr_t>(offset + done + 1), part});
    if (file.Host().Fcb()->last_bytes != part)
      throw RecordError(kErrReadFault, file.Name() + ": a record it holds came short");
    memcpy(out + done, file.Host().Record(), part);
    done += part;
  }
}

void WriteBytes(DosFile& file, uint64_t offset, const uint8_t* bytes, uint32_t size) {
  memcpy(file.Host().Record(), bytes, size);
  file.Must(OP_PUT_POS_LEN, {static_cast<uintptr_t>(offset + 1), size});
}

void JournalChange(DosFile& file, const std::vector<Run>& runs, const ChangeResult& sizes,
                   uint32_t length) {
  JournalWriter journal(file.Name(), length, sizes.size_before, sizes.size_after);
  std::vector<uint8_t> old_bytes;
  for (const Run& run : runs) {
    old_bytes.resize(run.bytes.size());
    ReadBytes(file, run.offset, old_bytes.data(), old_bytes.size());
    journal.Add(run.offset, JournalEntry::kOverwrite, old_bytes.data(), run.bytes.data(),
                static_cast<uint32_t>(run.bytes.size()));
  }
  journal.Finish();
}

void ThrowIfStopped(const ChangeOptions& options, const std::string& name) {
  if (options.stop != nullptr && options.stop->load())
    throw ChangeStopped(kErrGeneralFailure, name + ": stopped");
}

// Step 5: the new size, then the added records, then the overwrites.
void WriteChange(DosFile& file, const RecordChange& change, const std::vector<Run>& runs,
                 const ChangeResult& sizes, const ChangeOptions& options) {
  const uint32_t length = change.RecordLength();
  const uint32_t block = file.Host().RecordLen() / length * length;
  if (sizes.size_after != sizes.size_before)
    file.Must(OP_PUT_POS_LEN, {static_cast<uintptr_t>(sizes.size_after + 1), 0});
  const std::vector<uint8_t>& added = change.Appended();
  for (size_t at = 0; at < added.size(); at += block) {
    ThrowIfStopped(options, file.Name());
    WriteBytes(file, sizes.size_before + at, added.data() + at,
               static_cast<uint32_t>(std::min<size_t>(block, added.size() - at)));
  }
  for (const Run& run : runs) {
    ThrowIfStopped(options, file.Name());
    WriteBytes(file, run.offset, run.bytes.data(),
               static_cast<uint32_t>(run.bytes.size()));
  }
  file.Must(OP_FLUSH);
}

// Puts the file back after step 5 failed; the exception's message says
// how that went. Must be called inside the catch block of the failure.
[[noreturn]] void UndoAndRethrow(DosFile& file) {
  const std::string name = JournalFileName(file.Name());
  std::string undo;
  try {
    JournalReader journal;
    if (!journal.Open(name))
      throw RecordError(kErrInvalidData, name + ": the journal came back torn");
    const UndoReport report = UndoChange(file, journal);
    journal = JournalReader();
    RemoveSideFile(name);
    CommitFolderOf(name);
    undo = report.whole ? "the file was put back as it was before"
                        : "the file was put back, except: " + report.remains;
  } catch (...) {
    undo = "putting it back failed too (" + DescribeCurrentException() +
           "); the next open of the file through our programs puts it back";
  }
  try {
    throw;
  } catch (const ChangeStopped& stopped) {
    throw ChangeStopped(stopped.HostError(), std::string(stopped.what()) + "; " + undo);
  } catch (const RecordError& failure) {
    throw RecordError(failure.HostError(), std::string(failure.what()) + "; " + undo);
  } catch (...) {
    throw RecordError(kErrGeneralFailure, DescribeCurrentException() + "; " + undo);
  }
}

}  // namespace

namespace {

// Steps 1 to 3 and the readers' slots of step 4: nothing of the data file
// has changed when they fail. Sets `journal_made` once the journal exists.
ChangeResult Prepare(DosFile& file, const RecordChange& change,
                     const ChangeOptions& options, const ChangeCheck& check,
                     ChangeLocks& locks, const std::vector<Run>& runs,
                     bool* journal_made) {
  const std::string& name = file.Name();
  const uint32_t length = change.RecordLength();
  // A journal here lost its writer, which held W until it ended.
  UndoLeftoverChange(file);

  ChangeResult sizes;
  sizes.size_before = file.Must(OP_BYTES).value;
  if (!options.force) {
    const std::string problem = RecordFitProblem(name, sizes.size_before, length);
    if (!problem.empty())
      throw ChangeRefused(
          kErrInvalidData,
          problem + "; is the layout the file's own? (nothing was written)");
  }
  const uint64_t whole = sizes.size_before / length * length;
  for (const auto& [position, bytes] : change.Overwrites())
    if (position == 0 || (position - 1) % length != 0 || position - 1 + length > whole)
      throw ChangeRefused(kErrInvalidParameter,
                          name + ": no record of " + std::to_string(length) +
                              " bytes starts at position " + std::to_string(position) +
                              "; nothing was written");
  sizes.size_after = sizes.size_before + change.Appended().size();
  if (check) {
    const std::string problem = check(file, sizes.size_before);
    if (!problem.empty())
      throw ChangeRefused(kErrSharingViolation, problem + "; nothing was written");
  }
  if (change.Empty()) return sizes;
  *journal_made = true;
  JournalChange(file, runs, sizes, length);
  if (const int error = locks.TakeAllReaders(options.lock_wait_ms); error != 0)
    Refuse(name, error, "a program of ours is reading it", options.lock_wait_ms);
  return sizes;
}

}  // namespace

ChangeResult ApplyChange(DosFile& file, const RecordChange& change,
                         const ChangeOptions& options, const ChangeCheck& check) {
  const std::string& name = file.Name();
  const std::string journal = JournalFileName(name);
  const uint32_t length = change.RecordLength();
  if (length == 0 || file.Host().RecordLen() < length)
    throw RecordError(kErrInvalidParameter, name + ": a record buffer too short");
  const std::vector<Run> runs = OverwriteRuns(change, file.Host().RecordLen() / length);

  bool journal_made = false;
  ChangeResult sizes;
  std::unique_ptr<ChangeLocks> locks;
  DriverLock driver_lock(file);
  try {
    locks = std::make_unique<ChangeLocks>(name);
    if (const int error = locks->TakeWriter(options.lock_wait_ms); error != 0)
      Refuse(name, error, "another program of ours is changing it", options.lock_wait_ms);
    driver_lock.Take(options.lock_wait_ms);
    sizes = Prepare(file, change, options, check, *locks, runs, &journal_made);
  } catch (const ChangeRefused&) {
    if (journal_made) RemoveSideFile(journal);
    throw;
  } catch (const RecordError& failure) {
    if (journal_made) RemoveSideFile(journal);
    throw RecordError(failure.HostError(),
                      std::string(failure.what()) + "; nothing was written");
  }
  if (change.Empty()) return sizes;

  try {
    WriteChange(file, change, runs, sizes, options);
    // The commit point.
    const int removed = RemoveSideFile(journal);
    if (removed != 0) throw RecordError(removed, journal + ": cannot remove it");
  } catch (...) {
    UndoAndRethrow(file);
  }
  CommitFolderOf(journal);
  return sizes;
}

}  // namespace q9dos
