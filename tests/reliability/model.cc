/*
 * Implements the reference model. FileImage keeps one set of allowed byte values per offset and a
 * range of allowed lengths. FileModel holds three images (logical, durable, committed) and a
 * Cursor that mirrors the control block's positions. Apply works out the Answer each step must get
 * and sends writes through WriteAt and Wrote, and cuts through CutAt. Those set logical exactly,
 * set durable exactly or widen it depending on Direct(), and always widen committed. After a
 * failed step, ApplyFailure widens the images and Resync takes the positions from the control
 * block.
 */
#include "tests/reliability/model.h"

#include <algorithm>
#include <cstdio>

#include "host/host_errors.h"
#include "host/opcodes.h"

namespace q9dos {

namespace {

// The set for a certain byte: exactly one value allowed.
std::bitset<256> Only(uint8_t byte) {
  std::bitset<256> set;
  set.set(byte);
  return set;
}

// ASCII-only upper-casing, so option names match in any case.
std::string Upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// A position string: up to four bytes, little-endian; missing bytes are 0.
uint32_t PositionOf(const std::string& text) {
  uint32_t value = 0;
  for (size_t i = 0; i < text.size() && i < 4; ++i) {
    // Example: "\x05\x01" gives 5 | (1 << 8) = 261. An empty string gives 0, which OP_RESET turns
    // into position 1.
    value |= static_cast<uint32_t>(static_cast<uint8_t>(text[i])) << (8 * i);
  }
  return value;
}

}  // namespace

std::string Describe(const Step& step) {
  // OP_RESET and OP_REGET carry a binary position string, so it is shown decoded instead of
  // quoted.
  if (step.op == kSetRecord) return "record = \"" + step.text + "\"";
  const char* name = OpcodeName(step.op);
  std::string text = name != nullptr ? name : std::to_string(step.op);
  text += "(" + std::to_string(step.a) + ", " + std::to_string(step.b);
  if (step.op == OP_RESET || step.op == OP_REGET) {
    text += ", position string of " + std::to_string(PositionOf(step.text));
  } else if (!step.text.empty()) {
    text += ", \"" + step.text + "\"";
  }
  return text + ")";
}

// ---- FileImage -------------------------------------------------------------

FileImage::FileImage(const std::string& bytes)
    : min_len_(static_cast<uint32_t>(bytes.size())),
      max_len_(static_cast<uint32_t>(bytes.size())) {
  for (char c : bytes) cells_.push_back(Only(static_cast<uint8_t>(c)));
}

// Makes room up to `end`. Bytes between the shortest possible end and `end`
// are zeros when the host fills a gap; where the file may already have held
// bytes they may also keep them.
void FileImage::Grow(uint32_t end, bool certain_gap) {
  // Cells from the shortest length up to the lesser of `end` and the longest length may hold old
  // bytes in some allowed file, so 0 is added as a possibility. Example: lengths [4, 8] and
  // Grow(10): cells 4..7 gain 0, and cells 8 and 9 become exactly {0}.
  for (uint32_t i = min_len_; i < std::min(end, max_len_); ++i) {
    cells_[i].set(0);
  }
  while (cells_.size() < end) cells_.push_back(Only(0));
  (void)certain_gap;
}

void FileImage::Write(uint32_t offset, const std::string& data) {
  const uint32_t end = offset + static_cast<uint32_t>(data.size());
  // A write that starts past the shortest length first lets the gap before `offset` hold the
  // host's zero fill.
  if (offset > min_len_) Grow(offset, true);
  if (end > cells_.size()) cells_.resize(end);
  for (uint32_t i = 0; i < data.size(); ++i) {
    cells_[offset + i] = Only(static_cast<uint8_t>(data[i]));
  }
  // A certain write makes the file at least `end` long. Neither bound ever falls, since a write
  // inside the file does not shorten it.
  min_len_ = std::max(min_len_, end);
  max_len_ = std::max(max_len_, end);
}

void FileImage::MayWrite(uint32_t offset, const std::string& data) {
  const uint32_t end = offset + static_cast<uint32_t>(data.size());
  if (offset > min_len_) Grow(offset, false);
  // Cells at or past the old longest length belong to no allowed file yet. The only value they can
  // hold is the new one, because they exist only if the write happened.
  const uint32_t old_max = max_len_;
  if (end > cells_.size()) cells_.resize(end);
  for (uint32_t i = 0; i < data.size(); ++i) {
    const uint32_t at = offset + i;
    if (at >= old_max) cells_[at].reset();
    cells_[at].set(static_cast<uint8_t>(data[i]));
  }
  // min_len_ stays as it was: the write may not have happened, so the file may still be that
  // short.
  max_len_ = std::max(max_len_, end);
}

void FileImage::Cut(uint32_t offset) {
  if (offset > min_len_) Grow(offset, true);
  cells_.resize(offset);
  // After a certain cut the length is exactly `offset`. Cells are dropped or zero-filled to match.
  min_len_ = max_len_ = offset;
}

void FileImage::MayCut(uint32_t offset) {
  // A possible cut past the end may have extended the file with zeros, so only the upper bound
  // rises. A possible cut inside the file only lowers the lower bound, and the cells are kept
  // because the old bytes survive if the cut did not happen. Example: [20, 20] and MayCut(5) give
  // [5, 20].
  if (offset > max_len_) {
    Grow(offset, false);
    max_len_ = offset;
  } else {
    min_len_ = std::min(min_len_, offset);
  }
}

bool FileImage::Allows(uint32_t offset, uint8_t byte) const {
  return offset < cells_.size() && cells_[offset].test(byte);
}

bool FileImage::AllowsFile(const std::string& bytes, std::string* why) const {
  const auto length = static_cast<uint32_t>(bytes.size());
  // The length is checked first, so the byte loop stays within cells_.
  if (length < min_len_ || length > max_len_) {
    *why = "length " + std::to_string(length) + " not in [" + std::to_string(min_len_) +
           ", " + std::to_string(max_len_) + "]";
    return false;
  }
  for (uint32_t i = 0; i < length; ++i) {
    if (!Allows(i, static_cast<uint8_t>(bytes[i]))) {
      char text[96];
      // The message shows Likely()'s value as the expected byte and how many values that offset
      // admits.
      std::snprintf(text, sizeof text,
                    "byte %u is 0x%02X, expected 0x%02X (of %zu allowed)", i,
                    static_cast<uint8_t>(bytes[i]), static_cast<uint8_t>(Likely()[i]),
                    cells_[i].count());
      *why = text;
      return false;
    }
  }
  return true;
}

// Takes the lowest allowed value of each byte up to max_len_. The scan stops at 255, which is also
// the result when 255 is the only value allowed.
std::string FileImage::Likely() const {
  std::string bytes;
  for (uint32_t i = 0; i < max_len_; ++i) {
    int value = 0;
    while (value < 255 && !cells_[i].test(value)) ++value;
    bytes.push_back(static_cast<char>(value));
  }
  return bytes;
}

// ---- Cursor ----------------------------------------------------------------

Cursor Cursor::Of(const Drv_FCB* fcb) {
  Cursor c;
  c.next_pos = fcb->next_pos;
  c.position = fcb->position;
  c.last_bytes = fcb->last_bytes;
  // record_valid is the kIoRecordValid bit of io_flags.
  c.record_valid = (fcb->io_flags & kIoRecordValid) != 0;
  c.last_op = fcb->last_op;
  c.file_size = fcb->file_size;
  c.lock_depth = fcb->lock_depth;
  return c;
}

// ---- FileModel ---------------------------------------------------------------

FileModel::FileModel(const std::string& bytes, uint32_t record_len, std::string cleared,
                     bool may_create)
    : logical_(bytes),
      durable_(bytes),
      committed_(bytes),
      record_len_(record_len),
      cleared_(std::move(cleared)),
      record_(record_len, '\0'),
      may_create_(may_create) {}

// The cursor is always replaced. The buffering settings are taken only while the model holds the
// file open.
void FileModel::Resync(const Drv_FCB* fcb) {
  cursor_ = Cursor::Of(fcb);
  if (!open_) return;
  quick_scan_ = (fcb->io_flags & kIoQuickScan) != 0;
  buffer_size_ = fcb->buffer_size;
}

uint32_t FileModel::Size() const {
  // Shared without buffering the driver asks the host; otherwise its cached
  // size is the truth. Both equal the file's length while it is certain.
  if (shared_ && !quick_scan_) return logical_.min_len();
  return cursor_.file_size;
}

int FileModel::WriteAt(uint32_t pos, uint32_t len) {
  if (read_only_) return kErrAccessDenied;
  // pos is 1-based, and 0 means at the end of the file. Example: with Size() 30, pos 0 writes at
  // offset 30 and pos 3 writes at offset 2.
  const uint32_t offset = pos == 0 ? Size() : pos - 1;
  // A shared unbuffered append asked the host for the size, so the cached size follows it.
  if (pos == 0 && shared_ && !quick_scan_) cursor_.file_size = offset;
  cursor_.position = offset;
  cursor_.record_valid = false;
  // A write of length 0 is a cut at the offset, followed by the same size in the cursor.
  if (len == 0) {
    CutAt(offset);
    cursor_.file_size = offset;
    return kErrNone;
  }
  cursor_.last_bytes = 0;
  // The length is clamped to the record length. With record_len_ 0, nothing is written and success
  // is still reported.
  len = std::min(len, record_len_);
  if (len == 0) return kErrNone;
  Wrote(offset, record_.substr(0, len));
  cursor_.file_size = std::max(cursor_.file_size, offset + len);
  cursor_.record_valid = true;
  cursor_.last_bytes = len;
  return kErrNone;
}

int FileModel::ReadAt(uint32_t pos, uint32_t len) {
  cursor_.record_valid = false;
  // Position 0 reads nothing and succeeds; it leaves only the record invalid.
  if (pos == 0) return kErrNone;
  if (record_len_ == 0) return kErrEndOfFile;
  // A length of 0, or one longer than the record, means the whole record.
  if (len == 0 || len > record_len_) len = record_len_;
  const uint32_t size = Size();
  if (shared_ && !quick_scan_) cursor_.file_size = size;
  const uint32_t offset = pos - 1;
  // A read at or past the size reports end of file and leaves position untouched.
  if (offset >= size) return kErrEndOfFile;
  cursor_.position = offset;
  const uint32_t known = logical_.min_len();
  // Only bytes present in every allowed file count as read. Example: min_len 25, offset 20, len 10
  // give count 5.
  const uint32_t count = offset < known ? std::min(len, known - offset) : 0;
  // The record: cleared, then the bytes read (taken from the image; the
  // harness checks the driver's bytes against the allowed sets).
  record_ = cleared_;
  const std::string likely = logical_.Likely();
  record_.replace(0, count, likely.substr(offset, count));
  last_step_read_ = true;
  read_offset_ = offset;
  expected_read_ = count;
  cursor_.last_bytes = count;
  // Reaching no certain byte reports end of file, with position already moved and the record
  // already reset to `cleared_`.
  if (count == 0) return kErrEndOfFile;
  cursor_.record_valid = true;
  return kErrNone;
}

// The start depends on the previous operation. After OP_SET it reads the last record: with size 30
// and record_len 10, next_pos = 21, which is offset 20. After OP_NEXT or OP_PREVIOUS it steps back
// one record: position 20 gives next_pos 11. Any other operation keeps next_pos, and next_pos 0
// reports end of file.
int FileModel::ReadPrevious() {
  switch (cursor_.last_op) {
    case OP_SET:
      cursor_.next_pos = Size() - (record_len_ - 1);
      if (shared_ && !quick_scan_) cursor_.file_size = Size();
      break;
    case OP_NEXT:
    case OP_PREVIOUS:
      cursor_.next_pos = cursor_.position - record_len_ + 1;
      break;
    default:
      break;
  }
  if (cursor_.next_pos == 0) {
    cursor_.record_valid = false;
    return kErrEndOfFile;
  }
  return ReadAt(cursor_.next_pos, record_len_);
}

Answer FileModel::Option(const std::string& raw) {
  Answer answer;
  const std::string text = Upper(raw);
  // Each option answers its old setting before any change. Example: "filebuffers=4" with
  // record_len 10 answers the old size, then sets 4 * 512 = 2048. Anything between '=' and the
  // first digit is skipped.
  if (text.rfind("FILEBUFFERS", 0) == 0) {
    answer.has_text = true;
    answer.text = std::to_string(buffer_size_);
    if (text.size() < 12 || text[11] != '=') return answer;
    size_t i = 12;
    while (i < text.size() && (text[i] < '0' || text[i] > '9')) ++i;
    if (i == text.size()) return answer;
    uint64_t n = 0;
    // Digits stop being taken once n reaches 2^24. Such a value then exceeds 0x7FFFFF and leaves
    // the buffer as it was.
    while (i < text.size() && text[i] >= '0' && text[i] <= '9' && n < (1u << 24))
      n = n * 10 + static_cast<uint64_t>(text[i++] - '0');
    if (n > 0x7FFFFF) return answer;  // no such buffer: the old one stays
    const uint32_t size = std::max(static_cast<uint32_t>(n) * 512, record_len_);
    // size is 0 only when n is 0 and record_len_ is 0; the buffer then keeps its size.
    if (size != 0) buffer_size_ = size;
  } else if (text.rfind("QUICKSCAN", 0) == 0) {
    answer.has_text = true;
    answer.text = quick_scan_ ? "ON" : "OFF";
    if (text.size() < 10 || text[9] != '=') return answer;
    // Text after '=' that is neither ON nor OFF answers without changing the setting.
    if (text.compare(10, 2, "ON") == 0) quick_scan_ = true;
    if (text.compare(10, 3, "OFF") == 0) quick_scan_ = false;
  } else {
    answer.has_text = true;  // the row pushes an empty text
  }
  return answer;
}

// Logical and durable are certainly empty. Committed only allows the empty file, until a later
// commit is noted.
void FileModel::EmptiedByName() {
  logical_.Cut(0);
  durable_.Cut(0);
  committed_.MayCut(0);
}

// A create opens the file for reading and writing, denying writes, and
// closes it again: the host refuses it (32) while an open writes the file
// or denies anything, and otherwise empties the file under that open too.
int FileModel::Create() {
  if (!may_create_) return kErrCreateNotAllowed;
  const uint32_t sharing = open_mode_ & 0x70;
  if (open_ && (!read_only_ || (sharing != 0x00 && sharing != 0x40)))
    return kErrSharingViolation;
  EmptiedByName();
  exists_ = true;
  return kErrNone;
}

// The host deletes no file that an open holds; the driver reports any
// refusal but a missing file as 5.
int FileModel::Remove() {
  // A missing file is reported before the open check, so removing an absent file while open gives
  // not found.
  if (!exists_) return kErrFileNotFound;
  if (open_) return kErrAccessDenied;
  EmptiedByName();
  exists_ = false;
  return kErrNone;
}

Answer FileModel::Apply(const Step& step) {
  Answer answer;
  // The read bookkeeping is cleared on every step, so a later step is never checked against an
  // earlier read.
  last_step_read_ = false;
  expected_read_ = 0;
  const auto a = static_cast<uint32_t>(step.a);
  const auto b = static_cast<uint32_t>(step.b);
  if (step.op == kSetRecord) {
    // Only the record's prefix is replaced. Longer text is cut to record_len_; shorter text leaves
    // the rest of the record as it was.
    record_.replace(0, std::min<size_t>(step.text.size(), record_len_),
                    step.text.substr(0, record_len_));
    return answer;
  }
  // The copy's changes are discarded. The only lasting effect is last_op.
  if (!open_ && step.op == OP_SEND) {
    // A block that is not open is built afresh for the option, which then
    // answers from its empty state and is replaced by the next open.
    FileModel fresh(*this);
    fresh.buffer_size_ = 0;
    fresh.quick_scan_ = false;
    answer = fresh.Option(step.text);
    cursor_.last_op = step.op;
    return answer;
  }
  // With the file closed, every other operation fails as not open and changes no image.
  if (!open_ && step.op != OP_OPEN && step.op != OP_SHARE && step.op != OP_CLOSE &&
      step.op != OP_CREATE && step.op != OP_REMOVE) {
    answer.error = kErrFileNotOpen;
    // A failed end test answers "at the end".
    if (step.op == OP_EOF) answer.value = 1;
    cursor_.last_op = step.op;
    return answer;
  }
  switch (step.op) {
    case OP_OPEN:
    case OP_SHARE:
      // A second open fails and keeps the first open's mode and cursor.
      if (open_) {
        answer.error = kErrFileAlreadyOpen;
        break;
      }
      if (!exists_) {
        answer.error = kErrFileNotFound;
        break;
      }
      open_ = true;
      open_mode_ = a;
      // The low two mode bits 0 mean read-only, a high nibble of 0x40 means shared, and any bit of
      // 0x30 turns quick scan on. The buffer holds at least two records: record_len 600 gives
      // 1200.
      read_only_ = (a & 3) == 0;
      shared_ = (a & 0xF0) == 0x40;
      quick_scan_ = (a & 0x30) != 0;
      buffer_size_ = std::max(quick_scan_ ? 1024u : 512u, 2 * record_len_);
      cursor_ = Cursor();
      // A fresh cursor takes its size from the shortest allowed length.
      cursor_.file_size = logical_.min_len();
      break;
    case OP_CLOSE:
      // Close acknowledges only an open file, but the lock depth is dropped either way.
      if (open_) Acknowledge();
      open_ = false;
      cursor_.lock_depth = 0;
      break;
    case OP_FLUSH:
      Acknowledge();
      // A flush brings both durable and committed back to logical.
      NoteCommit();
      break;
    case OP_ADD:
    case OP_APPEND:
      answer.error = WriteAt(0, record_len_);
      break;
    case OP_ADD_LEN:
    case OP_APPEND_LEN:
      answer.error = WriteAt(0, a);
      break;
    case OP_PUT:
      // position is 0-based, so adding 1 rewrites the current record.
      answer.error = WriteAt(cursor_.position + 1, record_len_);
      break;
    case OP_PUT_POS:
      answer.error = WriteAt(a, record_len_);
      break;
    case OP_PUT_POS_LEN:
      answer.error = WriteAt(a, b);
      break;
    case OP_GET:
      answer.error = ReadAt(a, record_len_);
      break;
    case OP_GET_LEN:
      answer.error = ReadAt(a, b);
      break;
    case OP_NEXT:
      answer.error = ReadAt(cursor_.next_pos, record_len_);
      // The next read starts after the bytes just delivered. Example: position 20 with 10 bytes
      // read gives next_pos 31.
      cursor_.next_pos = cursor_.position + cursor_.last_bytes + 1;
      break;
    case OP_PREVIOUS:
      answer.error = ReadPrevious();
      break;
    case OP_SET:
      cursor_.next_pos = 1;
      break;
    case OP_SET_POS:
      // OP_SET_POS with 0 is taken as position 1.
      cursor_.next_pos = a != 0 ? a : 1;
      break;
    case OP_POINTER:
      // The pointer is 1-based, and 0 while no record is valid.
      answer.value = cursor_.record_valid ? cursor_.position + 1 : 0;
      break;
    case OP_BYTES:
      answer.value = Size();
      if (shared_ && !quick_scan_) cursor_.file_size = Size();
      break;
    case OP_RECORDS:
      // Only whole records count: 35 bytes with record_len 10 give 3.
      answer.value = record_len_ == 0 ? 0 : Size() / record_len_;
      if (shared_ && !quick_scan_) cursor_.file_size = Size();
      break;
    case OP_EMPTY:
      // The host refuses to cut a file opened for reading only.
      if (read_only_) {
        answer.error = kErrAccessDenied;
        break;
      }
      CutAt(0);
      cursor_.file_size = 0;
      break;
    case OP_LOCK:
    case OP_LOCK_WAIT:
      // Locks nest; OP_UNLOCK lowers the depth but never below 0.
      ++cursor_.lock_depth;
      break;
    case OP_CREATE:
      answer.error = Create();
      break;
    case OP_REMOVE:
      answer.error = Remove();
      break;
    case OP_EOF:
      // Asks the file (through the window), not the cached size.
      answer.value = cursor_.next_pos - 1 < logical_.min_len() ? 0 : 1;
      break;
    case OP_RESET: {
      const uint32_t pos = PositionOf(step.text);
      cursor_.next_pos = pos != 0 ? pos : 1;
      break;
    }
    case OP_REGET:
      answer.error = ReadAt(PositionOf(step.text), record_len_);
      break;
    case OP_UNLOCK:
      if (cursor_.lock_depth > 0) --cursor_.lock_depth;
      break;
    case OP_SEND:
      answer = Option(step.text);
      break;
    default:
      answer.error = kErrNotServed;
      break;
  }
  // last_op is recorded for every step that reaches the switch, failed ones included. ReadPrevious
  // depends on it.
  cursor_.last_op = step.op;
  return answer;
}

// The driver's 0-based offset is passed on as a 1-based position, so WriteAt uses it unchanged.
int FileModel::WriteLanded(const Step& step, uint32_t offset) {
  cursor_.last_op = step.op;
  switch (step.op) {
    case OP_ADD:
    case OP_APPEND:
    case OP_PUT:
    case OP_PUT_POS:
      return WriteAt(offset + 1, record_len_);
    case OP_ADD_LEN:
    case OP_APPEND_LEN:
      return WriteAt(offset + 1, static_cast<uint32_t>(step.a));
    case OP_PUT_POS_LEN:
      return WriteAt(offset + 1, static_cast<uint32_t>(step.b));
    default:
      return kErrNone;
  }
}

// OP_EMPTY may have cut the file even on a read-only open, because it returns before the read-only
// check. A write that failed on a read-only open changed nothing. A length of 0 may have cut the
// file at target_offset. Otherwise a prefix of the record may have been written there.
void FileModel::ApplyFailure(const Step& step, uint32_t target_offset) {
  const auto a = static_cast<uint32_t>(step.a);
  const auto b = static_cast<uint32_t>(step.b);
  uint32_t len = 0;
  switch (step.op) {
    case OP_ADD:
    case OP_APPEND:
    case OP_PUT:
    case OP_PUT_POS:
      len = record_len_;
      break;
    case OP_ADD_LEN:
    case OP_APPEND_LEN:
      len = a;
      break;
    case OP_PUT_POS_LEN:
      len = b;
      break;
    case OP_EMPTY:
      MayHaveCut(0);
      return;
    default:
      return;
  }
  if (read_only_) return;
  if (len == 0) {
    MayHaveCut(target_offset);
    return;
  }
  MayHaveWritten(target_offset, record_.substr(0, std::min(len, record_len_)));
}

// Logical is exact. Durable is exact only for a direct write; otherwise it is widened and the
// window is marked pending. Committed is always widened until the next commit is noted.
void FileModel::Wrote(uint32_t offset, const std::string& data) {
  logical_.Write(offset, data);
  if (Direct()) {
    durable_.Write(offset, data);
  } else {
    durable_.MayWrite(offset, data);
    window_pending_ = true;
  }
  committed_.MayWrite(offset, data);
}

void FileModel::CutAt(uint32_t offset) {
  logical_.Cut(offset);
  if (Direct()) {
    durable_.Cut(offset);
  } else {
    durable_.MayCut(offset);
    window_pending_ = true;
  }
  committed_.MayCut(offset);
}

// A possible write widens logical too, since reads may then see either value.
void FileModel::MayHaveWritten(uint32_t offset, const std::string& data) {
  logical_.MayWrite(offset, data);
  durable_.MayWrite(offset, data);
  committed_.MayWrite(offset, data);
  if (!Direct()) window_pending_ = true;
}

void FileModel::MayHaveCut(uint32_t offset) {
  logical_.MayCut(offset);
  durable_.MayCut(offset);
  committed_.MayCut(offset);
  if (!Direct()) window_pending_ = true;
}

}  // namespace q9dos
