/*
 * Checks what a program can read from a file left by an interrupted run. CheckPowerCuts rebuilds
 * sampled cut images from a FileHistory and tests each against the committed model. It then passes
 * each image to ProgramReads, which opens it read-only through the driver and walks it record by
 * record. Both return the first failure as text, or an empty string.
 */
#include "tests/reliability/crash_checks.h"

#include <algorithm>

#include "host/driver_entry.h"
#include "host/host_errors.h"
#include "host/opcodes.h"
#include "runtime/api/host_api.h"
#include "tests/recops/record_file.h"
#include "tests/reliability/harness.h"

namespace q9dos {

std::string ProgramReads(MemoryFiles& files, const std::string& bytes,
                         uint32_t record_len) {
  files.Put(ScenarioFileName(), bytes);
  FileDeclaration d;
  d.name = ScenarioFileName();
  d.record_len = record_len;
  d.class_desc = StringRecordDescriptor(record_len);
  // This holds what a cleared record contains. Bytes of a short last record that lie beyond the
  // file's end must match it.
  std::string cleared(record_len, '\0');
  Qor$CLEAR(cleared.data(), d.class_desc.data(), 0);
  HostFile file(&DOS, d);

  CallResult r = file.Call(OP_OPEN, {kModeReadOnly});
  if (r.error != 0) return "open: " + r.Message();
  r = file.Call(OP_BYTES);
  if (r.value != bytes.size()) {
    return "OP_BYTES answered " + std::to_string(r.value) + " for " +
           std::to_string(bytes.size()) + " bytes";
  }
  std::string read;
  file.Call(OP_SET);
  // One record more than the file holds ends the walk if nothing else does.
  for (size_t i = 0; i <= bytes.size() / record_len + 1; ++i) {
    r = file.Call(OP_NEXT);
    if (r.error == kErrEndOfFile) break;
    if (r.error != 0) return "OP_NEXT: " + r.Message();
    // OP_POINTER counts from 1, so subtracting 1 gives the byte offset. It must equal the bytes
    // read so far, so records may neither overlap nor skip.
    const uintptr_t at = file.Call(OP_POINTER).value - 1;
    if (at != read.size()) {
      return "OP_NEXT read at offset " + std::to_string(at) + " after " +
             std::to_string(read.size()) + " bytes";
    }
    // At offset 20 of 25 bytes only 5 bytes come from the file; the other 5 are compared with the
    // cleared record.
    const size_t count = std::min<size_t>(record_len, bytes.size() - at);
    const std::string record = file.RecordBytes();
    if (record.substr(count) != cleared.substr(count)) {
      return "record at offset " + std::to_string(at) + " is " + Hex(record) +
             " behind its " + std::to_string(count) + " bytes";
    }
    read += record.substr(0, count);
  }
  if (read != bytes) return "read " + Hex(read) + "\n  file: " + Hex(bytes);
  r = file.Call(OP_CLOSE);
  return r.error == 0 ? "" : "close: " + r.Message();
}

std::string CheckPowerCuts(MemoryFiles& files, const std::string& initial,
                           const FileHistory& history, const FileImage& committed,
                           uint32_t record_len, std::mt19937& random, int samples) {
  const std::vector<FileChange>& changes = history.changes();
  const size_t later = changes.size() - history.committed();
  for (int i = 0; i < samples; ++i) {
    // count runs from committed() up to changes.size(), so 3 committed of 5 changes gives 3, 4 or
    // 5.
    const size_t count = history.committed() + random() % (later + 1);
    size_t part = 0;
    // part is drawn below the data size of the change at index count and reported as extra bytes.
    // It stays 0 when every change is applied or that change has no data.
    if (count < changes.size() && !changes[count].data.empty()) {
      part = random() % changes[count].data.size();
    }
    const std::string image = history.Replay(initial, count, part);
    const std::string cut = "a power cut after " + std::to_string(count) + " of " +
                            std::to_string(changes.size()) + " changes (+" +
                            std::to_string(part) + " bytes; commit after " +
                            std::to_string(history.committed()) + ")";
    std::string why;
    if (!committed.AllowsFile(image, &why)) {
      return cut + " leaves " + why + "\n  file:  " + Hex(image) +
             "\n  model: " + Hex(committed.Likely());
    }
    why = ProgramReads(files, image, record_len);
    if (!why.empty()) return "reading after " + cut + ": " + why;
  }
  return "";
}

}  // namespace q9dos
