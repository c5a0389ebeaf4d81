// The "did you mean ...?" of an error message: the known name a mistyped
// word most likely meant.
#ifndef Q9_LAYOUT_BASE_NAME_SUGGESTION_H_
#define Q9_LAYOUT_BASE_NAME_SUGGESTION_H_

#include <string>
#include <vector>

namespace q9dos {

// The name of `known` nearest to `word` in edit distance, compared without
// regard to case, when it is near enough to be a typing mistake (at most a
// third of the word's letters differ, and at least one may); "" otherwise.
// Of two equally near names the first wins.
std::string SuggestName(const std::string& word, const std::vector<std::string>& known);

// " (did you mean NAME?)" for SuggestName's answer, or "".
std::string DidYouMean(const std::string& word, const std::vector<std::string>& known);

}  // namespace q9dos

#endif  // Q9_LAYOUT_BASE_NAME_SUGGESTION_H_
