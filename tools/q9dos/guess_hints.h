// The fields a user already knows, given to q9dos guess as
// "NAME:TYPE@OFFSET,..." ("ID:ulong@0,NAME:string(28)@4"; a type's own
// commas, as in packed-decimal(9,2), stay inside its parentheses).
#ifndef Q9_TOOLS_Q9DOS_GUESS_HINTS_H_
#define Q9_TOOLS_Q9DOS_GUESS_HINTS_H_

#include <cstdint>
#include <string>
#include <vector>

#include "layout/guess/field_guess.h"

namespace q9dos {

// The pinned fields, each with its size from its type. Throws UsageError
// for a hint that does not parse, overlaps another or ends beyond
// `record_length` (0: not known yet).
std::vector<GuessedField> ParseFieldHints(const std::string& text,
                                          uint32_t record_length);

}  // namespace q9dos

#endif  // Q9_TOOLS_Q9DOS_GUESS_HINTS_H_
