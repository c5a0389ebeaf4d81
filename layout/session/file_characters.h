// An open with the OEM attribute converts the text fields of every record
// it reads to the ANSI character set and back when it writes. A change of
// ours works on the file's own bytes instead: its journal must hold what
// the file holds, because a recovery opens the file without conversion and
// tells records apart byte by byte, and the driver converts only the first
// record of a block it is given.
#ifndef Q9_LAYOUT_SESSION_FILE_CHARACTERS_H_
#define Q9_LAYOUT_SESSION_FILE_CHARACTERS_H_

#include "layout/session/driver_session.h"
#include "layout/session/record_change.h"

namespace q9dos {

bool ConvertsText(DosFile& file);

// `change` (records as such an open hands them out) with the text fields of
// each record converted to the file's own character set by the open's
// record descriptor.
RecordChange InFileCharacters(DosFile& file, const RecordChange& change);

// Turns the open's conversion on or off for a scope, and puts back what it
// was.
class TextConversionScope {
 public:
  TextConversionScope(DosFile& file, bool on);
  ~TextConversionScope();
  TextConversionScope(const TextConversionScope&) = delete;
  TextConversionScope& operator=(const TextConversionScope&) = delete;

 private:
  DosFile& file_;
  uint8_t attrs_;
};

}  // namespace q9dos

#endif  // Q9_LAYOUT_SESSION_FILE_CHARACTERS_H_
