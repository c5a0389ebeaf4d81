/*
 * Each column is as wide as the widest of its header and cells, counted in code points; the
 * header, a dash rule and the rows then pass through one line writer that pads cells and trims
 * trailing blanks.
 */
#include "tools/q9dos/table_text.h"

#include <algorithm>

namespace q9dos {

size_t TextWidth(const std::string& text) {
  // UTF-8 continuation bytes (10xxxxxx) add no character.
  return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

void TextTable::Print(std::ostream& out) const {
  std::vector<size_t> width(header_.size());
  for (size_t c = 0; c < header_.size(); ++c) width[c] = TextWidth(header_[c]);
  // Cells beyond the header's columns are not measured or printed, and a short row prints its
  // missing cells empty.
  for (const auto& row : rows_)
    for (size_t c = 0; c < row.size() && c < width.size(); ++c)
      width[c] = std::max(width[c], TextWidth(row[c]));
  auto line = [&](const std::vector<std::string>& cells) {
    std::string text;
    for (size_t c = 0; c < width.size(); ++c) {
      const std::string cell = c < cells.size() ? cells[c] : "";
      if (c > 0) text += "  ";
      text += cell + std::string(width[c] - TextWidth(cell), ' ');
    }
    // A line of blanks only becomes empty, since npos + 1 wraps to 0.
    text.erase(text.find_last_not_of(' ') + 1);
    out << text << '\n';
  };
  line(header_);
  std::vector<std::string> rule;
  for (size_t w : width) rule.push_back(std::string(w, '-'));
  line(rule);
  for (const auto& row : rows_) line(row);
}

}  // namespace q9dos
