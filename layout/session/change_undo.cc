#include "layout/session/change_undo.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "host/host_errors.h"
#include "host/opcodes.h"
#include "layout/base/record_error.h"

namespace q9dos {

namespace {

// A record of the change's entry that the file holds now: exactly the old
// bytes (nothing to do), all or part of the new ones (ours to put back: a
// write that a kill stopped part-way leaves the new bytes up to a page
// boundary and the old after it), or anything else (another program's).
// The new bytes of a record that a cut took off are the zeros that growing
// the file back to its old size gave it.
enum class Holds { kOld, kOurs, kOthers };

Holds Compare(const uint8_t* now, uint32_t got, const uint8_t* old_bytes,
              const uint8_t* new_bytes, uint32_t length) {
  if (got == length && memcmp(now, old_bytes, length) == 0) return Holds::kOld;
  if (got != length) return Holds::kOthers;
  for (uint32_t i = 0; i < length; ++i)
    if (now[i] != old_bytes[i] && now[i] != new_bytes[i]) return Holds::kOthers;
  return Holds::kOurs;
}

// Sets the file's size: a write of no bytes at a position cuts or grows
// the file to end just before it.
void SetSize(DosFile& file, uint64_t size) {
  file.Must(OP_PUT_POS_LEN, {static_cast<uintptr_t>(size + 1), 0});
}

std::string PositionList(const std::vector<uint64_t>& positions) {
  std::string text;
  const size_t shown = std::min<size_t>(positions.size(), 10);
  for (size_t i = 0; i < shown; ++i)
    text += (i ? ", " : "") + std::to_string(positions[i]);
  if (positions.size() > shown)
    text += " and " + std::to_string(positions.size() - shown) + " more";
  return text;
}

}  // namespace

UndoReport UndoChange(DosFile& file, JournalReader& journal) {
  const JournalHeader& header = journal.Header();
  const uint32_t length = header.record_length;
  if (file.Host().RecordLen() < length)
    throw RecordError(kErrInvalidParameter,
                      file.Name() + ": a record buffer too short to undo a change");
  UndoReport report;
  const uint64_t size = file.Must(OP_BYTES).value;
  // The change set the file's size first: a file that still ends where the
  // change made it end gets its size back (larger again after a cut); one
  // that another program has grown since keeps the change's added records
  // where they are.
  const bool size_ours = size == header.size_after || size == header.size_before;
  if (size == header.size_after && size != header.size_before)
    SetSize(file, header.size_before);
  if (size > header.size_after && header.size_after > header.size_before) {
    report.whole = false;
    report.remains =
        "the " + std::to_string((header.size_after - header.size_before) / length) +
        " records it added, at positions " + std::to_string(header.size_before + 1) +
        " to " + std::to_string(header.size_after - length + 1) +
        ", remain, as another program has added records after them";
  }

  std::vector<uint64_t> others;    // positions another program wrote since
  std::vector<uint64_t> cut_left;  // cut records where another program wrote since
  const std::vector<uint8_t> zeros(length, 0);
  JournalEntry entry;
  uint8_t* now = file.Host().Record();
  while (journal.Next(&entry)) {
    const uint32_t total = static_cast<uint32_t>(entry.old_bytes.size());
    for (uint32_t at = 0; at < total; at += length) {
      const uint32_t part = std::min(length, total - at);
      const uint64_t offset = entry.offset + at;
      const uint8_t* old_bytes = entry.old_bytes.data() + at;
      const uint8_t* new_bytes = entry.kind == JournalEntry::kOverwrite
                                     ? entry.new_bytes.data() + at
                                     : zeros.data();
      // A file whose end moved since holds another program's records where
      // the cut ones were, or after them: they stay as they are.
      if (entry.kind == JournalEntry::kCut && !size_ours) {
        cut_left.push_back(offset + 1);
        continue;
      }
      const CallResult read =
          file.Call(OP_GET_LEN, {static_cast<uintptr_t>(offset + 1), part});
      if (read.error != 0 && read.error != kErrEndOfFile) file.Check(OP_GET_LEN, read);
      const uint32_t got = read.error == 0 ? file.Host().Fcb()->last_bytes : 0;
      const Holds holds = Compare(now, got, old_bytes, new_bytes, part);
      if (holds == Holds::kOld) continue;
      if (holds == Holds::kOthers) {
        others.push_back(offset + 1);
        continue;
      }
      memcpy(now, old_bytes, part);
      file.Must(OP_PUT_POS_LEN, {static_cast<uintptr_t>(offset + 1), part});
    }
  }
  file.Must(OP_FLUSH);
  if (!cut_left.empty()) {
    report.whole = false;
    report.remains += std::string(report.remains.empty() ? "" : "; ") +
                      "the records it cut off, at positions " +
                      std::to_string(cut_left.front()) + " to " +
                      std::to_string(cut_left.back()) +
                      ", were not put back, as another program has changed the "
                      "file's end since";
  }
  if (!others.empty()) {
    report.whole = false;
    report.remains +=
        std::string(report.remains.empty() ? "" : "; ") +
        (others.size() == 1 ? "the record at position " + PositionList(others) +
                                  " was changed by another program since, and keeps its "
                                  "bytes"
                            : "the records at positions " + PositionList(others) +
                                  " were changed by another program since, and keep its "
                                  "bytes");
  }
  return report;
}

}  // namespace q9dos
