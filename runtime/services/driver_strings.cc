#include "runtime/services/driver_strings.h"

#include <cstring>
#include <map>
#include <mutex>
#include <string>

namespace q9dos {

namespace {

struct Cursor {
  std::string options;  // a copy of the text the cursor walks
  size_t offset = 0;
};

struct Walks {
  std::mutex mutex;
  std::map<const Drv_FCB*, Cursor> cursors;
};

Walks& AllWalks() {
  static Walks* const walks = new Walks;
  return *walks;
}

bool IsSeparator(char c) { return c == '/' || c == ' ' || c == '\t'; }

}  // namespace

extern "C" {

void drv_NextDrvStr(Drv_FCB* fcb, char* buffer, int32_t* count) {
  if (count == nullptr) return;
  if (buffer != nullptr) buffer[0] = '\0';
  Walks& walks = AllWalks();
  std::lock_guard<std::mutex> hold(walks.mutex);
  const char* options = fcb == nullptr ? nullptr : fcb->options;
  if (*count <= 0 || options == nullptr || buffer == nullptr) {
    walks.cursors.erase(fcb);
    *count = 0;
    return;
  }
  Cursor& cursor = walks.cursors[fcb];
  // A block freed and made anew at the same address, or a changed option
  // text, starts a new walk; the offset then never points past the text.
  if (cursor.options != options) cursor = {options, 0};
  size_t at = cursor.offset;
  while (options[at] != '\0' && IsSeparator(options[at])) ++at;
  if (options[at] == '\0') {
    walks.cursors.erase(fcb);
    *count = 0;
    return;
  }
  size_t end = at;
  while (options[end] != '\0' && !IsSeparator(options[end])) ++end;
  const size_t length = end - at < kDriverStringMax ? end - at : kDriverStringMax;
  std::memcpy(buffer, options + at, length);
  buffer[length] = '\0';
  cursor.offset = end;
}

}  // extern "C"

}  // namespace q9dos
