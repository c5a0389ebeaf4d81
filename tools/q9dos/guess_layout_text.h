// The layout file text of a guess: a comment with the record length and
// its confidence, a line per field at its offset with its confidence and
// note as a comment, and the record's size.
#ifndef Q9_TOOLS_Q9DOS_GUESS_LAYOUT_TEXT_H_
#define Q9_TOOLS_Q9DOS_GUESS_LAYOUT_TEXT_H_

#include <string>
#include <vector>

#include "layout/guess/field_guess.h"
#include "layout/guess/record_length_guess.h"

namespace q9dos {

std::string LayoutText(const std::string& file, const RecordLengthGuess& length,
                       bool length_given, const std::vector<GuessedField>& fields);

}  // namespace q9dos

#endif  // Q9_TOOLS_Q9DOS_GUESS_LAYOUT_TEXT_H_
