// The reference model: a plain account of what each operation on one open
// DOS file does to the file's bytes and to what the program sees (errors,
// return values, result texts, the record buffer), written without the
// driver's buffering so that the two can be compared step by step.
//
// The file's bytes are kept as sets of allowed values per byte and a range
// of allowed lengths. While every operation succeeds each set holds one
// value and the range one length. An operation that failed under an
// injected fault widens them: each byte it may have written may hold its
// old or its new value, and a cut that may have happened may have happened.
// Nothing else is ever widened, so "no byte changed that no operation
// wrote" is exactly "every byte is in its set".
//
// Three such images are kept. `logical` is what reads through the driver
// see. `durable` is what a process stopped at this moment may leave in the
// file: a successful OP_FLUSH or OP_CLOSE makes it equal to logical (those
// bytes are acknowledged); a write or cut that goes straight to the host
// (buffering off, no buffered bytes waiting) changes it as it changes
// logical, and any other widens it by what it may have changed. `committed`
// is what a power cut may leave: a successful OP_FLUSH (which reports the
// commit's failure) or a commit that the harness saw a close make makes it
// equal to logical, and every later write or cut widens it.
//
// OP_CREATE and OP_REMOVE act on the file by name, straight on the host:
// a create empties the file (or makes it), a remove takes it away; whether
// the file exists is kept beside the images, which hold no bytes for a
// file that does not. Copies and renames are not modelled: they work on
// the platform's files, which the scenarios' in-memory files are not.
#ifndef Q9_TESTS_RELIABILITY_MODEL_H_
#define Q9_TESTS_RELIABILITY_MODEL_H_

#include <bitset>
#include <cstdint>
#include <string>
#include <vector>

#include "host/records.h"

namespace q9dos {

// One step of a scenario: an operation code with its values and string, or
// kSetRecord, which puts `text` into the record buffer.
struct Step {
  int32_t op = 0;
  uintptr_t a = 0;
  uintptr_t b = 0;
  std::string text;
};
constexpr int32_t kSetRecord = -1;

// "OP_PUT_POS(3, 0)" and the like, for failure messages.
std::string Describe(const Step& step);

// What a program sees of one call.
struct Answer {
  int error = 0;
  uintptr_t value = 0;
  bool has_text = false;
  std::string text;
};

// A file image with uncertainty: per byte the values it may hold, and the
// lengths the file may have.
class FileImage {
 public:
  explicit FileImage(const std::string& bytes = "");

  // The bytes [offset, offset + data.size()) now hold `data`; a gap behind
  // the end is filled with zeros (as the host fills it).
  void Write(uint32_t offset, const std::string& data);
  // As Write, but the write may or may not have happened, wholly or in part.
  void MayWrite(uint32_t offset, const std::string& data);
  // The file now ends at `offset` (a cut beyond the end extends with zeros).
  void Cut(uint32_t offset);
  // The file may or may not have been cut at `offset`.
  void MayCut(uint32_t offset);

  bool Allows(uint32_t offset, uint8_t byte) const;
  // Whether `bytes` is one of the files this image allows; otherwise *why
  // says where it is not.
  bool AllowsFile(const std::string& bytes, std::string* why) const;
  // The file, when it is certain; the first allowed value of each byte
  // otherwise.
  std::string Likely() const;
  bool LengthCertain() const { return min_len_ == max_len_; }
  uint32_t min_len() const { return min_len_; }
  uint32_t max_len() const { return max_len_; }

 private:
  void Grow(uint32_t end, bool certain_gap);

  std::vector<std::bitset<256>> cells_;  // max_len_ entries
  uint32_t min_len_ = 0;
  uint32_t max_len_ = 0;
};

// The positions and flags of the control block that decide later answers.
struct Cursor {
  uint32_t next_pos = 0;
  uint32_t position = 0;
  uint32_t last_bytes = 0;
  bool record_valid = false;
  int32_t last_op = 0;
  uint32_t file_size = 0;
  uint32_t lock_depth = 0;

  static Cursor Of(const Drv_FCB* fcb);
};

class FileModel {
 public:
  // A file with `bytes`, declared with `record_len` and a record of one
  // string field; `cleared` is the record buffer as the host clears it.
  // `may_create` is the declaration's permission to create the file.
  FileModel(const std::string& bytes, uint32_t record_len, std::string cleared,
            bool may_create = false);

  // The answer the driver must give to `step`, applying its effects.
  Answer Apply(const Step& step);
  // The effects of `step` when it failed under an injected fault, for
  // writes and cuts: what it may have changed.
  void ApplyFailure(const Step& step, uint32_t target_offset);
  // The effects of a write `step` that succeeded at the 0-based `offset`
  // (where the model could not tell the end of the file itself).
  int WriteLanded(const Step& step, uint32_t offset);

  // After a step on which the model cannot follow the driver's positions
  // (a failed step), take them from the control block.
  void Resync(const Drv_FCB* fcb);

  // The record buffer after the last step, and a read's delivered count.
  const std::string& record() const { return record_; }
  void set_record(const std::string& r) { record_ = r; }
  uint32_t expected_read() const { return expected_read_; }
  uint32_t read_offset() const { return read_offset_; }
  bool last_step_read() const { return last_step_read_; }

  // The bytes the file holds now are on the disk (a commit went through).
  void NoteCommit() { committed_ = logical_; }

  const FileImage& logical() const { return logical_; }
  const FileImage& durable() const { return durable_; }
  const FileImage& committed() const { return committed_; }
  bool is_open() const { return open_; }
  bool exists() const { return exists_; }
  const Cursor& cursor() const { return cursor_; }
  uint32_t record_len() const { return record_len_; }

 private:
  int WriteAt(uint32_t pos, uint32_t len);
  int ReadAt(uint32_t pos, uint32_t len);
  int ReadPrevious();
  uint32_t Size() const;  // the size the driver uses for this step
  // A write or cut that succeeded, and one that may have happened.
  void Wrote(uint32_t offset, const std::string& data);
  void CutAt(uint32_t offset);
  void MayHaveWritten(uint32_t offset, const std::string& data);
  void MayHaveCut(uint32_t offset);
  // Whether a write now goes straight to the host.
  bool Direct() const { return !quick_scan_ && !window_pending_; }
  void Acknowledge() {
    durable_ = logical_;
    window_pending_ = false;
  }
  Answer Option(const std::string& text);
  int Create();
  int Remove();
  // What the host did to the file by name: it now holds no bytes.
  void EmptiedByName();

  FileImage logical_;
  FileImage durable_;
  FileImage committed_;
  bool window_pending_ = false;  // a buffered write since the last flush
  Cursor cursor_;
  uint32_t record_len_;
  std::string cleared_;
  std::string record_;
  bool exists_ = true;
  bool may_create_ = false;
  bool open_ = false;
  uint32_t open_mode_ = 0;
  bool read_only_ = false;
  bool shared_ = false;
  bool quick_scan_ = false;
  uint32_t buffer_size_ = 0;
  uint32_t expected_read_ = 0;
  uint32_t read_offset_ = 0;
  bool last_step_read_ = false;
};

}  // namespace q9dos

#endif  // Q9_TESTS_RELIABILITY_MODEL_H_
