#include "tools/q9dos/guess_layout_text.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace q9dos {

namespace {

// Blanks that take `line` to `column`, or one blank when it is already
// there or beyond: a long type text must not wrap the unsigned count.
std::string PadTo(const std::string& line, size_t column) {
  return std::string(line.size() < column ? column - line.size() : 1, ' ');
}

std::string Confidence(double value) {
  char text[16];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

}  // namespace

std::string LayoutText(const std::string& file, const RecordLengthGuess& length,
                       bool length_given, const std::vector<GuessedField>& fields) {
  std::ostringstream text;
  text << "# guessed from " << file << ": record length " << length.length
       << (length_given ? " (given)"
                        : " (confidence " + Confidence(length.confidence) + ")")
       << "\nrecord GUESSED\n";
  size_t width = 8;
  for (const GuessedField& f : fields) width = std::max(width, f.name.size() + 2);
  for (const GuessedField& f : fields) {
    std::string line = f.name + std::string(width - f.name.size(), ' ') + f.type;
    if (f.elements > 1) line += " [" + std::to_string(f.elements) + "]";
    line += PadTo(line, width + 22);
    line += "at " + std::to_string(f.offset);
    line += PadTo(line, width + 32);
    line += "# confidence " + Confidence(f.confidence);
    if (!f.note.empty()) line += ": " + f.note;
    text << line << '\n';
  }
  text << "size " << length.length << '\n';
  return text.str();
}

}  // namespace q9dos
