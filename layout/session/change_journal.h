// The journal of one change to a data file NAME: NAME.q9journal, the undo
// of the change, written whole and made durable before the data file
// changes, and removed once the change is in the file (its commit point).
//
//   header  "Q9DOSJNL" | version u32 | header size u32 | record length u32
//           | size before u64 | size after u64 | entry count u32 | CRC u32
//   entry   offset u64 | length u32 | kind u32 | old bytes[length]
//           | new bytes[length] (an overwrite; none for a cut) | CRC u32
//
// Little-endian, fixed widths; each CRC-32 covers the bytes of its part
// before it. The entries come first and the header last, so a journal
// whose writer died while making it fails its checks: it is torn, and the
// data file has not changed.
#ifndef Q9_LAYOUT_SESSION_CHANGE_JOURNAL_H_
#define Q9_LAYOUT_SESSION_CHANGE_JOURNAL_H_

#include <cstdint>
#include <string>
#include <vector>

#include "layout/session/side_file.h"

namespace q9dos {

struct JournalHeader {
  uint32_t record_length = 0;
  uint64_t size_before = 0;
  uint64_t size_after = 0;
  uint32_t entry_count = 0;
};

struct JournalEntry {
  enum Kind : uint32_t {
    kOverwrite = 0,  // bytes of the file before that the change overwrites
    kCut = 1,        // bytes at the end of the file before that it cuts off
  };
  uint64_t offset = 0;  // 0-based
  Kind kind = kOverwrite;
  std::vector<uint8_t> old_bytes;
  std::vector<uint8_t> new_bytes;  // as long as old_bytes; empty for a cut
};

// The name of the journal of `data_file`.
std::string JournalFileName(const std::string& data_file);

class JournalWriter {
 public:
  // Makes the journal of `data_file` (empty); throws RecordError.
  JournalWriter(const std::string& data_file, uint32_t record_length,
                uint64_t size_before, uint64_t size_after);

  void Add(uint64_t offset, JournalEntry::Kind kind, const uint8_t* old_bytes,
           const uint8_t* new_bytes, uint32_t length);
  // Writes the header and makes the journal and its name durable; throws
  // RecordError.
  void Finish();

 private:
  SideFile file_;
  JournalHeader header_;
  uint64_t end_;
};

class JournalReader {
 public:
  // Reads and checks the journal `name`: true when it is whole, false when
  // it is torn (or is none of ours). Throws RecordError when it cannot be
  // read.
  bool Open(const std::string& name);
  const JournalHeader& Header() const { return header_; }
  // The next entry, in the order they were added; false after the last.
  bool Next(JournalEntry* entry);

 private:
  // Reads the entry at `at` into `entry`; the offset after it, or 0 when it
  // is torn.
  uint64_t ReadEntry(uint64_t at, JournalEntry* entry);

  SideFile file_;
  JournalHeader header_;
  uint64_t next_ = 0;
  uint32_t read_ = 0;
};

}  // namespace q9dos

#endif  // Q9_LAYOUT_SESSION_CHANGE_JOURNAL_H_
