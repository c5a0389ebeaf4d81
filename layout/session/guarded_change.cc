#include "layout/session/guarded_change.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>

#include "host/host_errors.h"
#include "host/opcodes.h"
#include "host/records.h"
#include "layout/base/record_fit.h"
#include "layout/session/change_journal.h"
#include "layout/session/change_plan.h"
#include "layout/session/change_recovery.h"
#include "layout/session/change_undo.h"
#include "layout/session/file_characters.h"

namespace q9dos {

namespace {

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

// Turns the driver's buffer window of an open that has one off for a
// scope: a window gathers writes and hands them to the host later, so a
// write the host refuses would fail at a later call and stay in the window
// unwritten, failing the undo's writes too.
class DirectWrites {
 public:
  explicit DirectWrites(DosFile& file) : file_(file) {
    if ((file_.Host().Fcb()->io_flags & kIoQuickScan) == 0) return;
    file_.Must(OP_SEND, {}, {"QUICKSCAN=OFF"});
    // The driver keeps its window when it cannot write what the window holds.
    if ((file_.Host().Fcb()->io_flags & kIoQuickScan) != 0)
      throw RecordError(
          kErrWriteFault,
          file_.Name() + ": the driver's buffer window could not be written");
    switched_ = true;
  }
  ~DirectWrites() {
    if (switched_) file_.Call(OP_SEND, {}, {"QUICKSCAN=ON"});
  }
  DirectWrites(const DirectWrites&) = delete;
  DirectWrites& operator=(const DirectWrites&) = delete;

 private:
  DosFile& file_;
  bool switched_ = false;
};

void Refuse(const std::string& name, int error, const std::string& holder,
            int32_t wait_ms) {
  if (error == kErrSharingViolation)
    throw ChangeRefused(error,
                        BusySentence(name, holder, wait_ms) + "; nothing was written");
  throw RecordError(error, LockFileName(name) + ": lock");
}

void ThrowIfStopped(const ChangeOptions& options, const std::string& name) {
  if (options.stop != nullptr && options.stop->load())
    throw ChangeStopped(kErrGeneralFailure, name + ": stopped");
}

// Writes `size` bytes at the 0-based `offset` a block of whole records at a
// time, stopping between blocks when asked to.
void WriteBytes(DosFile& file, uint64_t offset, const uint8_t* bytes, uint64_t size,
                uint32_t block, const ChangeOptions& options) {
  for (uint64_t at = 0; at < size; at += block) {
    ThrowIfStopped(options, file.Name());
    const uint32_t part = static_cast<uint32_t>(std::min<uint64_t>(block, size - at));
    memcpy(file.Host().Record(), bytes + at, part);
    file.Must(OP_PUT_POS_LEN, {static_cast<uintptr_t>(offset + at + 1), part});
  }
}

// Step 5: the new size, then the added records, then the overwrites.
void WriteChange(DosFile& file, const ChangePlan& plan, uint32_t length,
                 const ChangeOptions& options) {
  const uint32_t block = file.Host().RecordLen() / length * length;
  if (plan.size_after != plan.size_before)
    file.Must(OP_PUT_POS_LEN, {static_cast<uintptr_t>(plan.size_after + 1), 0});
  if (plan.added != nullptr)
    WriteBytes(file, plan.size_before, plan.added, plan.size_after - plan.size_before,
               block, options);
  for (const ChangeRun& run : plan.runs)
    WriteBytes(file, run.offset, run.bytes, run.size, block, options);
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

// Steps 1 to 3 and the readers' slots of step 4: nothing of the data file
// has changed when they fail. Sets `journal_made` once the journal may
// exist; a plan that writes nothing leaves none.
ChangePlan Prepare(DosFile& file, const RecordChange& change,
                   const ChangeOptions& options, const ChangeCheck& check,
                   bool converts_text, ChangeLocks& locks, bool* journal_made) {
  const std::string& name = file.Name();
  const uint32_t length = change.RecordLength();
  // A journal here lost its writer, which held W until it ended.
  UndoLeftoverChange(file);

  const uint64_t size = file.Must(OP_BYTES).value;
  if (!options.force) {
    const std::string problem = RecordFitProblem(name, size, length);
    if (!problem.empty())
      throw ChangeRefused(
          kErrInvalidData,
          problem + "; is the layout the file's own? (nothing was written)");
  }
  const uint64_t whole = size / length * length;
  for (const auto& [position, bytes] : change.Overwrites())
    if (position == 0 || (position - 1) % length != 0 || position - 1 + length > whole)
      throw ChangeRefused(kErrInvalidParameter,
                          name + ": no record of " + std::to_string(length) +
                              " bytes starts at position " + std::to_string(position) +
                              "; nothing was written");
  if (check) {
    // The caller compares records as its open hands them out.
    TextConversionScope as_read(file, converts_text);
    const std::string problem = check(file, size);
    if (!problem.empty())
      throw ChangeRefused(kErrSharingViolation, problem + "; nothing was written");
  }
  if (change.Empty()) {
    ChangePlan nothing;
    nothing.size_before = nothing.size_after = size;
    return nothing;
  }
  *journal_made = true;
  ChangePlan plan = PlanAndJournal(file, change, size);
  if (!plan.Writes()) {
    *journal_made = false;
    return plan;
  }
  if (const int error = locks.TakeAllReaders(options.lock_wait_ms); error != 0)
    Refuse(name, error, "a program of ours is reading it", options.lock_wait_ms);
  return plan;
}

}  // namespace

ChangeResult ApplyChange(DosFile& file, const RecordChange& change,
                         const ChangeOptions& options, const ChangeCheck& check) {
  const std::string& name = file.Name();
  const std::string journal = JournalFileName(name);
  const uint32_t length = change.RecordLength();
  if (length == 0 || file.Host().RecordLen() < length)
    throw RecordError(kErrInvalidParameter, name + ": a record buffer too short");

  bool journal_made = false;
  ChangePlan plan;
  std::unique_ptr<ChangeLocks> locks;
  std::unique_ptr<DirectWrites> direct;
  DriverLock driver_lock(file);
  const bool converts_text = ConvertsText(file);
  std::optional<RecordChange> in_file_characters;
  if (converts_text) in_file_characters = InFileCharacters(file, change);
  const RecordChange& raw_change = converts_text ? *in_file_characters : change;
  TextConversionScope file_bytes(file, false);
  try {
    direct = std::make_unique<DirectWrites>(file);
    locks = std::make_unique<ChangeLocks>(name);
    if (const int error = locks->TakeWriter(options.lock_wait_ms); error != 0)
      Refuse(name, error, "another program of ours is changing it", options.lock_wait_ms);
    driver_lock.Take(options.lock_wait_ms);
    plan =
        Prepare(file, raw_change, options, check, converts_text, *locks, &journal_made);
  } catch (const ChangeRefused&) {
    if (journal_made) RemoveSideFile(journal);
    throw;
  } catch (const RecordError& failure) {
    if (journal_made) RemoveSideFile(journal);
    throw RecordError(failure.HostError(),
                      std::string(failure.what()) + "; nothing was written");
  }
  const ChangeResult sizes{plan.size_before, plan.size_after};
  if (!plan.Writes()) return sizes;

  try {
    WriteChange(file, plan, length, options);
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
