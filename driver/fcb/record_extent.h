// What the driver keeps about a control block's record beside the block
// itself: the bytes that clearing the record (Qor$CLEAR by its class
// descriptor) sets, so that a read that delivers at least that many bytes
// from the window can leave the clear out and write each byte once.
//
// The driver allocates every control block with this tail behind it
// (ControlBlockMemory); the host knows the block's registered size only and
// never sees the tail.
#ifndef Q9_DRIVER_FCB_RECORD_EXTENT_H_
#define Q9_DRIVER_FCB_RECORD_EXTENT_H_

#include <cstdint>
#include <type_traits>

#include "host/records.h"

namespace q9dos {

struct RecordExtent {
  // The descriptor the size was read from (null: the declaration had none,
  // and clearing sets no byte).
  const void* class_desc;
  // Bytes from the record's start that clearing sets: the descriptor's
  // record size.
  uint32_t cleared_bytes;
};

struct ControlBlockMemory {
  Drv_FCB fcb;  // first: a Drv_FCB* of a driver-made block points here
  RecordExtent extent;
};
static_assert(std::is_standard_layout_v<ControlBlockMemory>);

inline RecordExtent& ExtentOf(Drv_FCB* fcb) {
  return reinterpret_cast<ControlBlockMemory*>(fcb)->extent;
}

// Whether a read of `len` bytes that lands whole sets every byte that
// clearing the record would set, so the clear before it can be left out.
// Only for the descriptor the extent was taken from: a declaration that
// changed its descriptor since is cleared as before.
inline bool ReadCoversClear(Drv_FCB* fcb, const void* class_desc, uint32_t len) {
  const RecordExtent& extent = ExtentOf(fcb);
  return extent.class_desc == class_desc && extent.cleared_bytes <= len;
}

}  // namespace q9dos

#endif  // Q9_DRIVER_FCB_RECORD_EXTENT_H_
