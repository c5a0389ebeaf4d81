/*
 * Converts between a record's 1-based position and its 4-byte little-endian position string, and
 * sets next_pos, where the next sequential read starts; a decoded string is read back through
 * ReadAt.
 */
#include "driver/recops/positioning.h"

#include "driver/base/scratch_buffer.h"
#include "driver/recops/reading.h"
#include "host/host_errors.h"

namespace q9dos {

uint32_t DecodePosition(const char* text, uint32_t length) {
  if (text == nullptr) return 0;
  const uint32_t n = length < kPositionStringLength ? length : kPositionStringLength;
  uint32_t value = 0;
  for (uint32_t i = 0; i < n; ++i) {
    // Byte i fills bits 8i to 8i+7: bytes 01 02 decode to 0x0201, that is 513.
    value |= static_cast<uint32_t>(static_cast<uint8_t>(text[i])) << (8 * i);
  }
  return value;
}

void SetToStart(Drv_FCB* fcb) { fcb->next_pos = 1; }

// ReadAt would read nothing at 0 and succeed, so 0 becomes 1, the first record.
void SetToPosition(Drv_FCB* fcb, uint32_t pos) { fcb->next_pos = pos != 0 ? pos : 1; }

void ResetToPositionString(Drv_FCB* fcb, const char* text, uint32_t length) {
  SetToPosition(fcb, DecodePosition(text, length));
}

int RereadAtPositionString(Drv_FCB* fcb, const char* text, uint32_t length) {
  return ReadAt(fcb, DecodePosition(text, length), 0);
}

uint32_t CurrentPosition(const Drv_FCB* fcb) {
  // position is the 0-based offset, so a record at offset 9 reports 10.
  return (fcb->io_flags & kIoRecordValid) != 0 ? fcb->position + 1 : 0;
}

int PositionString(const Drv_FCB* fcb, const char** text, uint32_t* length) {
  *text = nullptr;
  *length = 0;
  auto* bytes = static_cast<uint8_t*>(ScratchBuffer(kPositionStringLength));
  if (bytes == nullptr) return kErrNotEnoughMemory;
  const uint32_t value = CurrentPosition(fcb);
  for (uint32_t i = 0; i < kPositionStringLength; ++i) {
    bytes[i] = static_cast<uint8_t>(value >> (8 * i));
  }
  *text = reinterpret_cast<const char*>(bytes);
  *length = kPositionStringLength;
  return kErrNone;
}

}  // namespace q9dos
