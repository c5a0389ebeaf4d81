// ParseProfile with libinih, switched to read as the Windows profile
// functions do (runtime/services/profile_file.h).
#include <ini.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <utility>

#include "runtime/services/profile_file.h"

namespace q9dos {

namespace {

// libinih's switches are process-wide; they are set once, before the first
// parse, and never changed again. A program that links this file besides
// the runtime (the tests of the profile text) sets them once more, to the
// same values.
void ReadLikeWindows() {
  static const bool configured = [] {
    ini_allow_multiline = false;        // no continuation lines
    ini_allow_inline_comments = false;  // ";" inside a value is kept
    ini_allow_bom = true;
    ini_allow_no_value = false;
    ini_stop_on_first_error = false;  // a bad line is skipped, not fatal
    // A line buffer on the heap that grows to the longest line, so that no
    // line is cut into two.
    ini_use_stack = false;
    ini_allow_realloc = true;
    ini_max_line = INT_MAX / 2 + 1;
    return true;
  }();
  (void)configured;
}

// libinih calls its handler for "key=value" lines only, so a section
// without keys would be lost. The reader hands libinih the text line by line
// as fgets does, and after each whole line one marker line; the handler
// takes the marker as "the section libinih has now is present". Only
// libinih decides what a section line is and what its name is.
constexpr char kMarkerLine[] = "marker=\n";

struct Reading {
  std::string text;  // ends with "\n"
  size_t next = 0;
  bool marker_due = false;   // a whole line was just handed out
  bool marker_read = false;  // the line handed out last is the marker
  Profile profile;
};

char* ReadLine(char* buffer, int size, void* stream) {
  Reading* reading = static_cast<Reading*>(stream);
  reading->marker_read = false;
  if (reading->marker_due && size > static_cast<int>(sizeof kMarkerLine)) {
    reading->marker_due = false;
    reading->marker_read = true;
    std::memcpy(buffer, kMarkerLine, sizeof kMarkerLine);
    return buffer;
  }
  if (reading->next == reading->text.size() || size < 2) return nullptr;
  const size_t room = static_cast<size_t>(size) - 1;
  const size_t line_end = reading->text.find('\n', reading->next) + 1;
  const size_t count = std::min(room, line_end - reading->next);
  std::memcpy(buffer, reading->text.data() + reading->next, count);
  buffer[count] = '\0';
  reading->next += count;
  reading->marker_due = reading->next == line_end;
  return buffer;
}

int OnEntry(void* user, const char* section, const char* key, const char* value) {
  Reading* reading = static_cast<Reading*>(user);
  if (reading->marker_read) {
    AddProfileSection(&reading->profile, section);
  } else {
    AddProfileEntry(&reading->profile, section, key, value == nullptr ? "" : value);
  }
  return 1;
}

}  // namespace

Profile ParseProfile(const std::string& text) {
  ReadLikeWindows();
  Reading reading;
  reading.text = text.c_str();  // a zero byte ends the text
  if (reading.text.empty() || reading.text.back() != '\n') {
    reading.text += '\n';
  }
  ini_parse_stream(ReadLine, &reading, OnEntry, &reading);
  return std::move(reading.profile);
}

}  // namespace q9dos
