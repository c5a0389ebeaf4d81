/*
 * Suggests the known name closest to a mistyped word by Levenshtein distance that ignores case,
 * within a limit that grows with the word's length.
 */
#include "layout/base/name_suggestion.h"

#include <algorithm>
#include <cctype>

namespace q9dos {

namespace {

char Fold(char c) { return static_cast<char>(toupper(static_cast<unsigned char>(c))); }

// Levenshtein distance, ignoring ASCII case.
size_t Distance(const std::string& a, const std::string& b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    // One row serves as both the previous and the current row: diagonal holds the previous row's
    // entry at j-1 before it is overwritten.
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1,
                         diagonal + (Fold(a[i - 1]) == Fold(b[j - 1]) ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

}  // namespace

std::string SuggestName(const std::string& word, const std::vector<std::string>& known) {
  // A third of the word, but at least 1: "NAMR" allows 1, so "NAME" at distance 1 is offered; only
  // strictly nearer names replace best, so the first of a tie wins.
  const size_t allowed = std::max<size_t>(1, word.size() / 3);
  std::string best;
  size_t best_distance = allowed + 1;
  for (const std::string& name : known) {
    const size_t distance = Distance(word, name);
    if (distance < best_distance) {
      best = name;
      best_distance = distance;
    }
  }
  return best;
}

std::string DidYouMean(const std::string& word, const std::vector<std::string>& known) {
  const std::string name = SuggestName(word, known);
  return name.empty() ? "" : " (did you mean " + name + "?)";
}

}  // namespace q9dos
