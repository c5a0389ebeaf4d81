// Reading a file a block of records at a time, through a block handle:
// the file declared a second time with a record of BlockRecords() whole
// records, so that one OP_GET_LEN brings up to a block of them into the
// handle's record buffer.
//
// The reader sees the file up to an end fixed when it starts: the file's
// size then, cut to whole records. A record that another program appends
// meanwhile is not read at all, so it is never read half-written; one that
// is cut away meanwhile ends the reading before it.
#ifndef Q9_LAYOUT_SESSION_RECORD_BLOCKS_H_
#define Q9_LAYOUT_SESSION_RECORD_BLOCKS_H_

#include <cstdint>

#include "layout/session/driver_session.h"

namespace q9dos {

// The longest record a declaration may have, and so the most bytes a block
// handle moves in one call.
constexpr uint32_t kLargestBlock = 65535;

// Records of `record_length` bytes a block handle holds: as many whole ones
// as fit in kLargestBlock, at least 1.
uint32_t BlockRecords(uint32_t record_length);

// Whether the open `file` is read better through a block handle: it is
// shared without a buffer window, so every read of a record would ask the
// host the file's size and make a read of its own. Text converted between
// character sets needs the fields of one record, so such a file is read a
// record at a time.
bool ReadsBetterInBlocks(DosFile& file);

class RecordBlocks {
 public:
  // Asks `file` (a block handle for records of `record_length` bytes) the
  // file's size; throws RecordError when it cannot.
  RecordBlocks(DosFile* file, uint32_t record_length);

  // 1-based position of the last whole record within the end; 0 for none.
  uint64_t LastPosition() const;
  // The record at the 1-based `position` (on a record boundary), or null
  // when it lies beyond the end or the file no longer holds it whole. A
  // read, when one is needed, takes the block that starts at `position`,
  // or, `backward`, the one that ends with it. Valid until the next call.
  // Throws RecordError when the host fails the read.
  const uint8_t* Record(uint64_t position, bool backward);
  // How many whole records the block holds from the record at `position`
  // on, which Record has just returned; they lie side by side after it.
  uint64_t RecordsFrom(uint64_t position) const;

 private:
  void Load(uint64_t position, bool backward);

  DosFile* file_;
  uint32_t length_;
  uint32_t block_bytes_;
  uint64_t end_;         // bytes of the whole records within the end
  uint64_t first_ = 0;   // position of the block's first record; 0: none read
  uint64_t loaded_ = 0;  // bytes of the whole records the block holds
};

}  // namespace q9dos

#endif  // Q9_LAYOUT_SESSION_RECORD_BLOCKS_H_
