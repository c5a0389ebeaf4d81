/*
 * Writes bytes as hex dump lines of 16, each with its offset, an extra blank after the eighth
 * byte, and the printable ASCII bytes as text with dots for the others.
 */
#include "tools/q9dos/hex_dump.h"

#include <cstdio>
#include <string>

namespace q9dos {

void WriteHexDump(std::ostream& out, const uint8_t* bytes, size_t count) {
  for (size_t line = 0; line < count; line += 16) {
    char text[96];
    snprintf(text, sizeof text, "  %04zx ", line);
    std::string hex = text, chars;
    for (size_t i = line; i < line + 16; ++i) {
      if (i - line == 8) hex += ' ';
      if (i < count) {
        snprintf(text, sizeof text, " %02x", bytes[i]);
        hex += text;
        chars += bytes[i] >= 0x20 && bytes[i] < 0x7F ? static_cast<char>(bytes[i]) : '.';
      } else {
        // Blanks stand in for missing bytes, so the text column of a short last line lines up.
        hex += "   ";
      }
    }
    out << hex << "  |" << chars << "|\n";
  }
}

}  // namespace q9dos
