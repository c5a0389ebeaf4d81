/*
 * Finds a journal left beside a data file and, when no writer of ours holds W, undoes the change
 * it records. RecoverUnfinishedChange runs before a file is declared: it checks the journal, opens
 * the data file itself without recovery, shares it, takes the driver's lock on it and hands it to
 * Undo. UndoLeftoverChange does the same for a writer that already holds the locks and an open
 * file. Both paths go through OpenWhole, which drops a torn journal, and Undo, which removes the
 * journal and sends one sentence to the notice sink.
 */
#include "layout/session/change_recovery.h"

#include <cstdio>

#include "host/host_errors.h"
#include "host/opcodes.h"
#include "layout/base/record_error.h"
#include "layout/session/change_journal.h"
#include "layout/session/change_locks.h"
#include "layout/session/change_undo.h"
#include "layout/session/side_file.h"

namespace q9dos {

namespace {

void NoticeToStandardError(const std::string& sentence) {
  std::fprintf(stderr, "%s\n", sentence.c_str());
}

// Shared by every recovery; SetChangeNoticeSink swaps it and never leaves it null.
NoticeSink g_notices = NoticeToStandardError;

// How long a recovery waits for the application's lock on the file.
constexpr int32_t kRecoveryLockWaitSeconds = 30;

void Notify(const std::string& name, const UndoReport& report) {
  // report.whole picks the sentence; report.remains is added only when the undo was partial.
  g_notices(report.whole
                ? name +
                      ": put back as it was before a change of ours that was stopped "
                      "before it ended"
                : name +
                      ": put back from a change of ours that was stopped before it "
                      "ended, except: " +
                      report.remains);
}

void RemoveJournal(const std::string& journal) {
  // A journal that is already gone counts as removed; any other failure throws before the folder
  // is committed.
  const int error = RemoveSideFile(journal);
  if (error != 0 && error != kErrFileNotFound)
    throw RecordError(error, journal + ": cannot remove the journal");
  CommitFolderOf(journal);
}

// Opens the journal `name` of `data_file`; a torn one is removed, and false
// returned. One that a stranger could have left is refused untouched.
bool OpenWhole(JournalReader& journal, const std::string& name,
               const std::string& data_file) {
  // The trust check comes before Open, so a refused journal is neither read nor removed.
  const std::string problem = SideFileTrustProblem(name, data_file);
  if (!problem.empty())
    throw RecordError(kErrAccessDenied,
                      data_file + ": the journal " + name + " " + problem +
                          "; it was not applied and the file was not opened (remove the "
                          "journal if no program of ours made it)");
  if (journal.Open(name)) return true;
  // The reader is reset so the journal is not held open while it is removed.
  journal = JournalReader();
  RemoveJournal(name);
  return false;
}

// Undoes `journal` (whole, open) through `file` (open, locked), then
// removes it and tells what was done.
void Undo(DosFile& file, JournalReader& journal, const std::string& journal_name) {
  const UndoReport report = UndoChange(file, journal);
  journal = JournalReader();  // closed: Windows removes no open file
  RemoveJournal(journal_name);
  Notify(file.Name(), report);
}

}  // namespace

NoticeSink SetChangeNoticeSink(NoticeSink sink) {
  const NoticeSink previous = g_notices;
  // A null sink brings back the default, so Notify can always call g_notices.
  g_notices = sink != nullptr ? sink : NoticeToStandardError;
  return previous;
}

void RecoverUnfinishedChange(DosEntryPoint dos, const FileDeclaration& declaration) {
  const std::string journal_name = JournalFileName(declaration.name);
  if (!SideFileExists(journal_name)) return;
  ChangeLocks locks(declaration.name);
  // A wait of 0 ms: any nonzero result, busy or otherwise, leaves the file and journal alone.
  if (locks.TakeWriter(0) != 0) return;  // its writer is at work
  JournalReader journal;
  if (!OpenWhole(journal, journal_name, declaration.name)) return;
  // The journal's record length makes the record buffer long enough for UndoChange; clearing the
  // descriptor and attributes opens the raw bytes with no text conversion and no creation.
  FileDeclaration own = declaration;
  own.record_len = journal.Header().record_length;
  own.class_desc.clear();
  own.attributes = 0;
  // kNoRecovery keeps this constructor from calling back into RecoverUnfinishedChange.
  DosFile file(dos, std::move(own), DosFile::kNoRecovery);
  const std::string why =
      ": has an unfinished change of a program of ours that was stopped (" +
      journal_name + "), and it cannot be put back";
  const CallResult opened = file.Call(OP_OPEN, {kModeShared});
  if (opened.error != 0)
    throw RecordError(opened.error,
                      declaration.name + why + ": open: error " + opened.Message());
  // Waits up to kRecoveryLockWaitSeconds; a failure throws rather than let the file be read with
  // part of a change.
  const CallResult locked = file.Call(OP_LOCK_WAIT, {kRecoveryLockWaitSeconds});
  if (locked.error != 0)
    throw RecordError(locked.error,
                      declaration.name + why + ": lock: error " + locked.Message());
  Undo(file, journal, journal_name);
  // The unlock result is ignored, but a failed close still throws.
  file.Call(OP_UNLOCK);
  file.Must(OP_CLOSE);
}

void UndoLeftoverChange(DosFile& file) {
  const std::string journal_name = JournalFileName(file.Name());
  if (!SideFileExists(journal_name)) return;
  JournalReader journal;
  // No locks are taken here: the caller already holds W and the driver's lock.
  if (OpenWhole(journal, journal_name, file.Name())) Undo(file, journal, journal_name);
}

}  // namespace q9dos
