/*
 * Keeps the dialog module's queue in static storage: a header holding the record buffer, its class
 * descriptor and the record size. Start-up runs the host's init and then clears that record
 * through the descriptor. Shutdown hands the header to the host to free the queue.
 */
#include "driver/frame/list_queue.h"

#include "host/driver_services.h"

namespace q9dos {

namespace {

// Class descriptor in the host's format naming the record's one field.
constexpr uint8_t kDescriptor[kListQueueDescriptorSize] = {
    0x16, 0x00, 0x00, 0x01, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x22, 0x00,
    0x00, 0x00, 0x12, 0x02, 0x21, 0x00, 'I',  'T',  'M',  'L',  'I',  'S',
    'T',  ':',  'I',  'T',  'M',  'N',  'A',  'M',  'E',  0x00};

uint8_t queue_record[kListQueueRecordSize];

const ListQueueHeader kHeader = {queue_record, kDescriptor, 0, kListQueueRecordSize};

}  // namespace

void ListQueueRoutine(int shutdown) {
  if (shutdown == 0) {
    Qor$init();
    Qor$CLEAR(queue_record, kDescriptor, /*value=*/0);
  } else {
    Qor$FREEqueue(const_cast<ListQueueHeader*>(&kHeader));
  }
}

const ListQueueHeader& ListQueue() { return kHeader; }
const uint8_t* ListQueueDescriptor() { return kDescriptor; }

}  // namespace q9dos
