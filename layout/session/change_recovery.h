// Finishing what a writer of ours left: a journal whose writer is gone (W
// can be taken) is the undo of a change that never reached its commit
// point, and is carried out before the file is read.
//
// A journal that fails its checks was torn while it was being made, before
// the data file changed: it is removed. Otherwise the file is put back
// (change_undo.h), made durable and the journal removed; one sentence, to
// the notice sink, says what was undone and what remains.
#ifndef Q9_LAYOUT_SESSION_CHANGE_RECOVERY_H_
#define Q9_LAYOUT_SESSION_CHANGE_RECOVERY_H_

#include <string>

#include "layout/session/driver_session.h"

namespace q9dos {

// Where the sentences of recoveries go; the default writes each as a line
// to standard error. Returns the sink it replaced.
using NoticeSink = void (*)(const std::string& sentence);
NoticeSink SetChangeNoticeSink(NoticeSink sink);

// Before a program of ours declares `declaration`'s file: undoes a change
// whose writer is gone. Does nothing when there is no journal, or when its
// writer still holds W (it is at work). Throws RecordError when the file
// cannot be put back (a read-only folder, the file open in another
// program that denies writing): reading it would show part of a change.
void RecoverUnfinishedChange(DosEntryPoint dos, const FileDeclaration& declaration);

// The same for a writer of ours that holds W and the driver's lock, through
// its own open `file`.
void UndoLeftoverChange(DosFile& file);

}  // namespace q9dos

#endif  // Q9_LAYOUT_SESSION_CHANGE_RECOVERY_H_
