// The list queue of the library's dialog module: one 256-byte record with a
// single field ITMLIST:ITMNAME, started and freed with the module. No driver
// operation adds to it or reads from it.
#ifndef Q9_DRIVER_FRAME_LIST_QUEUE_H_
#define Q9_DRIVER_FRAME_LIST_QUEUE_H_

#include <cstdint>

namespace q9dos {

constexpr uint32_t kListQueueRecordSize = 256;
constexpr uint32_t kListQueueDescriptorSize = 34;

// The host's queue header: record, class descriptor, 0 and the record size,
// one pointer-sized word each.
struct ListQueueHeader {
  void* record;
  const void* class_desc;
  uintptr_t zero;
  uintptr_t record_size;
};

// Start-up (argument 0): Qor$init, then the record cleared through its class
// descriptor. Shutdown (nonzero): Qor$FREEqueue on the header.
void ListQueueRoutine(int shutdown);

const ListQueueHeader& ListQueue();
const uint8_t* ListQueueDescriptor();  // kListQueueDescriptorSize bytes

}  // namespace q9dos

#endif  // Q9_DRIVER_FRAME_LIST_QUEUE_H_
