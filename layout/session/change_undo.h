// Putting a data file back from the journal of a change: the size it had
// before, the bytes the change overwrote and those it cut off, wherever
// the file still holds what the change left there. The writer that failed part-way undoes
// its change with it, and so does the next open after a writer died.
#ifndef Q9_LAYOUT_SESSION_CHANGE_UNDO_H_
#define Q9_LAYOUT_SESSION_CHANGE_UNDO_H_

#include <string>

#include "layout/session/change_journal.h"
#include "layout/session/driver_session.h"

namespace q9dos {

// What an undo did not put back, because another program wrote there after
// the change (the application, which knows nothing of the journal).
struct UndoReport {
  bool whole = true;    // the file is byte for byte as before the change
  std::string remains;  // "" when whole; else what stays of the change, and where
};

// Undoes the change of `journal` (whole, just opened) through `file`: open
// to write, its record buffer at least the journal's record length long,
// under the locks of a writer. Throws RecordError when the host fails a
// read or write. The file is flushed and committed.
UndoReport UndoChange(DosFile& file, JournalReader& journal);

}  // namespace q9dos

#endif  // Q9_LAYOUT_SESSION_CHANGE_UNDO_H_
