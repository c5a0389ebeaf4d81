// Turns a RecordSource into the layout q9dos declares files with.
#ifndef Q9_TOOLS_Q9DOS_RECORD_SOURCE_H_
#define Q9_TOOLS_Q9DOS_RECORD_SOURCE_H_

#include "layout/codec/record_layout.h"
#include "tools/q9dos/commands.h"

namespace q9dos {

// Throws RecordError when there is neither a layout nor a length, or the
// layout file cannot be read or built.
RecordLayout LoadRecordSource(const RecordSource& source);

}  // namespace q9dos

#endif  // Q9_TOOLS_Q9DOS_RECORD_SOURCE_H_
