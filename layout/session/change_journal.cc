/*
 * Writes and reads the undo journal of one change, in the layout given in the header.
 * JournalWriter appends entries from byte 44 on as they are added, keeps their count in memory,
 * and Finish writes the header with that count last. JournalReader::Open checks the header, then
 * walks every entry through ReadEntry to show that each is whole and that they end exactly at the
 * file's end, and Next then hands them out again from the first. All integers go through the
 * Put/Get helpers, byte by byte and little-endian, so the layout does not depend on the host.
 */
#include "layout/session/change_journal.h"

#include <cstring>

#include "host/host_errors.h"
#include "layout/base/crc32.h"
#include "layout/base/record_error.h"

namespace q9dos {

namespace {

constexpr char kMagic[8] = {'Q', '9', 'D', 'O', 'S', 'J', 'N', 'L'};
constexpr uint32_t kVersion = 1;
// 8 bytes of magic, then version, header size and record length at 4 each, the two sizes at 8
// each, the count at 4 and the CRC at 4: 8 + 12 + 16 + 4 + 4 = 44.
constexpr uint32_t kHeaderSize = 44;
// 8 + 4 + 4: a 64-bit offset, then a 32-bit length and a 32-bit kind.
constexpr uint32_t kEntryHead = 16;  // offset, length, kind

// Byte i holds bits 8i to 8i+7, so 0x01020304 is stored as 04 03 02 01.
void Put32(uint8_t* at, uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}
void Put64(uint8_t* at, uint64_t value) {
  for (int i = 0; i < 8; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}
uint32_t Get32(const uint8_t* at) {
  uint32_t value = 0;
  // Starts from the highest byte so that each shift moves the bytes already read up, undoing
  // Put32.
  for (int i = 3; i >= 0; --i) value = (value << 8) | at[i];
  return value;
}
uint64_t Get64(const uint8_t* at) {
  uint64_t value = 0;
  for (int i = 7; i >= 0; --i) value = (value << 8) | at[i];
  return value;
}

}  // namespace

std::string JournalFileName(const std::string& data_file) {
  return SideFileName(data_file, ".q9journal");
}

JournalWriter::JournalWriter(const std::string& data_file, uint32_t record_length,
                             uint64_t size_before, uint64_t size_after)
    : end_(kHeaderSize) {
  header_.record_length = record_length;
  header_.size_before = size_before;
  header_.size_after = size_after;
  file_.Create(JournalFileName(data_file));
}

void JournalWriter::Add(uint64_t offset, JournalEntry::Kind kind,
                        const uint8_t* old_bytes, const uint8_t* new_bytes,
                        uint32_t length) {
  const bool has_new = kind == JournalEntry::kOverwrite;
  uint8_t head[kEntryHead];
  Put64(head, offset);
  Put32(head + 8, length);
  Put32(head + 12, kind);
  // The CRC chains the head, the old bytes and then the new bytes of an overwrite, the same order
  // in which ReadEntry recomputes it; a cut never touches new_bytes.
  uint32_t crc = Crc32(head, sizeof head);
  crc = Crc32(old_bytes, length, crc);
  if (has_new) crc = Crc32(new_bytes, length, crc);
  uint8_t tail[4];
  Put32(tail, crc);
  file_.WriteAt(end_, head, sizeof head);
  end_ += sizeof head;
  file_.WriteAt(end_, old_bytes, length);
  end_ += length;
  if (has_new) {
    file_.WriteAt(end_, new_bytes, length);
    end_ += length;
  }
  file_.WriteAt(end_, tail, sizeof tail);
  end_ += sizeof tail;
  // The count reaches the file only in the header that Finish writes.
  ++header_.entry_count;
}

void JournalWriter::Finish() {
  uint8_t head[kHeaderSize];
  memcpy(head, kMagic, sizeof kMagic);
  Put32(head + 8, kVersion);
  Put32(head + 12, kHeaderSize);
  Put32(head + 16, header_.record_length);
  Put64(head + 20, header_.size_before);
  Put64(head + 28, header_.size_after);
  Put32(head + 36, header_.entry_count);
  // The CRC covers the 40 header bytes before it.
  Put32(head + 40, Crc32(head, 40));
  // The entries are durable before the header that makes them count.
  file_.Commit();
  file_.WriteAt(0, head, sizeof head);
  file_.Commit();
  // Committing the folder keeps the journal's name, and not only its bytes, across a crash.
  const int error = CommitFolderOf(file_.Name());
  if (error != 0) throw RecordError(error, file_.Name() + ": commit of its folder");
}

bool JournalReader::Open(const std::string& name) {
  int error = file_.Open(name);
  // When it cannot be opened for writing it is opened to read, which is all that Open and Next
  // need.
  if (error == kErrAccessDenied) error = file_.OpenToRead(name);
  if (error != 0) throw RecordError(error, name + ": cannot open the journal");
  uint8_t head[kHeaderSize];
  // A header that is short or fails a check means a torn journal, so false rather than an error.
  if (file_.ReadAt(0, head, sizeof head) != sizeof head) return false;
  if (memcmp(head, kMagic, sizeof kMagic) != 0 || Get32(head + 8) != kVersion ||
      Get32(head + 12) != kHeaderSize || Get32(head + 40) != Crc32(head, 40))
    return false;
  header_.record_length = Get32(head + 16);
  header_.size_before = Get64(head + 20);
  header_.size_after = Get64(head + 28);
  header_.entry_count = Get32(head + 36);
  if (header_.record_length == 0) return false;
  uint64_t at = kHeaderSize;
  JournalEntry entry;
  // Each entry is read here only to check it; next_ goes back to the first entry afterwards, so
  // Next reads them all again.
  for (uint32_t i = 0; i < header_.entry_count; ++i) {
    at = ReadEntry(at, &entry);
    if (at == 0) return false;
  }
  // Bytes past the last entry also make the journal count as torn.
  if (at != file_.Size()) return false;
  next_ = kHeaderSize;
  return true;
}

bool JournalReader::Next(JournalEntry* entry) {
  if (read_ == header_.entry_count) return false;
  next_ = ReadEntry(next_, entry);
  // Open has already read this entry whole, so a failure now means the file changed since then.
  if (next_ == 0)
    throw RecordError(kErrInvalidData, file_.Name() + ": changed while read");
  ++read_;
  return true;
}

uint64_t JournalReader::ReadEntry(uint64_t at, JournalEntry* entry) {
  uint8_t head[kEntryHead];
  if (file_.ReadAt(at, head, sizeof head) != sizeof head) return 0;
  entry->offset = Get64(head);
  const uint32_t length = Get32(head + 8);
  const uint32_t kind = Get32(head + 12);
  if (kind != JournalEntry::kOverwrite && kind != JournalEntry::kCut) return 0;
  entry->kind = static_cast<JournalEntry::Kind>(kind);
  const uint64_t size = file_.Size();
  // Counted in 64 bits so that twice a large length cannot overflow; a 100-byte overwrite needs 16
  // + 200 + 4 = 220 bytes from `at`. The check comes before any resize, so a garbled length never
  // sizes a vector past the file.
  const uint64_t body = uint64_t{length} * (kind == JournalEntry::kOverwrite ? 2 : 1);
  if (at + sizeof head + body + 4 > size) return 0;
  at += sizeof head;
  entry->old_bytes.resize(length);
  if (file_.ReadAt(at, entry->old_bytes.data(), length) != length) return 0;
  at += length;
  // Cleared for a cut, so that the CRC over new_bytes below adds nothing, as the writer adds
  // nothing.
  entry->new_bytes.clear();
  if (kind == JournalEntry::kOverwrite) {
    entry->new_bytes.resize(length);
    if (file_.ReadAt(at, entry->new_bytes.data(), length) != length) return 0;
    at += length;
  }
  uint8_t tail[4];
  if (file_.ReadAt(at, tail, sizeof tail) != sizeof tail) return 0;
  uint32_t crc = Crc32(head, sizeof head);
  crc = Crc32(entry->old_bytes.data(), length, crc);
  crc = Crc32(entry->new_bytes.data(), entry->new_bytes.size(), crc);
  if (Get32(tail) != crc) return 0;
  return at + sizeof tail;
}

}  // namespace q9dos
