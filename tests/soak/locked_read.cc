/*
 * Builds the soak file's declaration and rereads one record of it while holding the file's lock.
 */
#include "tests/soak/locked_read.h"

#include "host/opcodes.h"
#include "tests/recops/record_file.h"

namespace q9dos {

FileDeclaration SoakDeclaration(const std::string& path) {
  FileDeclaration d;
  d.name = path;
  d.record_len = kSoakRecordLen;
  d.class_desc = StringRecordDescriptor(kSoakRecordLen);
  return d;
}

// The returned text names the failing step and the position. An empty string means the record is
// whole.
std::string ReadUnderLock(HostFile& file, uint32_t pos, SoakRecord* record) {
  const std::string at = " at " + std::to_string(pos);
  if (const CallResult r = file.Call(OP_LOCK); r.error != 0) {
    return "lock for a second read" + at + ": error " + r.Message();
  }
  const CallResult got = file.Call(OP_GET, {pos});
  const std::string bytes = file.RecordBytes();
  // The record bytes are taken before unlocking. The unlock runs whether or not the read failed,
  // so a successful lock is always released.
  file.Call(OP_UNLOCK);
  if (got.error != 0) return "second read" + at + ": error " + got.Message();
  if (!ReadSoakRecord(bytes, record)) return "torn record" + at + ": " + bytes;
  return "";
}

}  // namespace q9dos
