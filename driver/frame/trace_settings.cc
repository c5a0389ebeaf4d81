#include "driver/frame/trace_settings.h"

#include <cstring>

#include "host/driver_services.h"
#include "host/profile.h"

namespace q9dos {

namespace {

constexpr char kSection[] = "XNDOS";
constexpr char kDefaultTraceName[] = "DOS.LOG";
constexpr char kAllowDetails[] = "ALLOWDETAILS";
constexpr int32_t kDriverStringSize = 50;

uint8_t ProfileByte(const char* key) {
  return static_cast<uint8_t>(GetProfileIntA(kSection, key, 0) & 0xFF);
}

char UpperAscii(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// True when the item in `buffer` (terminated by a zero or by the end of the
// buffer) is `word` without regard to case.
bool ItemEquals(const char* buffer, const char* word) {
  int32_t i = 0;
  for (; i < kDriverStringSize && buffer[i] != '\0'; ++i) {
    if (word[i] == '\0' || UpperAscii(buffer[i]) != word[i]) return false;
  }
  return word[i] == '\0';
}

bool DriverStringsAllowDetails(Drv_FCB* fcb) {
  char item[kDriverStringSize];
  bool allowed = false;
  // The walk runs to the end of the items even after a match, and the count
  // is not set back between items.
  int32_t count = kDriverStringSize;
  while (count != 0) {
    std::memset(item, 0, sizeof(item));
    drv_NextDrvStr(fcb, item, &count);
    if (count != 0 && (item[0] == 'A' || item[0] == 'a') &&
        ItemEquals(item, kAllowDetails)) {
      allowed = true;
    }
  }
  return allowed;
}

}  // namespace

void ReadDetails(Drv_FCB* fcb) {
  if ((fcb->attrs & kAttrDetailsNeedAllow) == 0 || DriverStringsAllowDetails(fcb)) {
    fcb->details = ProfileByte("Details");
  }
}

void ReadTraceSettings(Drv_FCB* fcb) {
  fcb->profiling = ProfileByte("Profile");
  if (fcb->profiling == 0) return;
  fcb->trace_name = static_cast<char*>(Qor$AllocZero(kTraceNameSize));
  if (fcb->trace_name == nullptr) {
    // A trace needs a log name; without memory for one, tracing stays off
    // rather than leaving a traced file with no log to write to.
    fcb->profiling = 0;
    return;
  }
  GetProfileStringA(kSection, "TraceFile", kDefaultTraceName, fcb->trace_name,
                    kTraceNameSize);
  if (fcb->trace_name[0] == '\0') {
    std::memcpy(fcb->trace_name, kDefaultTraceName, sizeof(kDefaultTraceName));
  }
  ReadDetails(fcb);
}

}  // namespace q9dos
