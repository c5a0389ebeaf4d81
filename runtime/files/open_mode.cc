/*
 * Decodes a mode's access and sharing bits into an OpenIntent, and decides whether two opens of
 * one file exclude each other.
 */
#include "runtime/files/open_mode.h"

#include "host/file_services.h"
#include "host/host_errors.h"

namespace q9dos {

// *intent is written only on success, so a refused mode leaves it untouched. Example: 0x01 decodes
// as write access in compatibility mode, which sets writes and denies_write.
int DecodeOpenMode(uint32_t mode, OpenIntent* intent) {
  OpenIntent result;
  switch (mode & kAccessMask) {
    case kAccessRead:
      result.reads = true;
      break;
    case kAccessWrite:
      result.writes = true;
      break;
    case kAccessReadWrite:
      result.reads = result.writes = true;
      break;
    default:
      return kErrInvalidAccess;
  }
  switch (mode & kShareMask) {
    case kShareCompat:
      result.denies_write = result.writes;
      break;
    case kShareDenyAll:
      result.denies_read = result.denies_write = true;
      break;
    case kShareDenyWrite:
      result.denies_write = true;
      break;
    case kShareDenyRead:
      result.denies_read = true;
      break;
    case kShareDenyNone:
      break;
    default:
      return kErrInvalidAccess;
  }
  *intent = result;
  return kErrNone;
}

// Both directions are tested, so the order of the arguments does not matter. A compatibility-mode
// writer (writes, denies_write) and a read-only open (reads) pass. Two such writers conflict,
// because wanted.writes meets held.denies_write.
bool OpensConflict(const OpenIntent& held, const OpenIntent& wanted) {
  return (wanted.reads && held.denies_read) || (wanted.writes && held.denies_write) ||
         (held.reads && wanted.denies_read) || (held.writes && wanted.denies_write);
}

}  // namespace q9dos
