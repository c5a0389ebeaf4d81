#include "driver/fileops/driver_options.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "driver/base/scratch_buffer.h"
#include "driver/bufio/buffered_file.h"
#include "host/driver_entry.h"
#include "host/driver_services.h"

namespace q9dos {

namespace {

constexpr char kFileBuffers[] = "FILEBUFFERS";
constexpr char kQuickScan[] = "QUICKSCAN";
constexpr char kOn[] = "ON";
constexpr char kOff[] = "OFF";

// Room for any unsigned 32-bit number in decimal and its zero.
constexpr uint32_t kNumberTextSize = 16;

// Room for the decimal address of the registration record and its zero:
// 12 bytes on the 32-bit target, enough for 20 digits on a 64-bit one.
constexpr size_t kRegisterTextSize = sizeof(uintptr_t) == 4 ? 12 : 21;
thread_local char tls_register_text[kRegisterTextSize];

bool StartsWith(const char* text, const char* prefix) {
  return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Writes `value` as decimal text into `text` (at least `size` bytes) with a
// closing zero; returns the length of the digits.
uint32_t WriteDecimal(uintmax_t value, char* text, size_t size) {
  char* end = std::to_chars(text, text + size - 1, value).ptr;
  *end = '\0';
  return static_cast<uint32_t>(end - text);
}

void AnswerNumber(uint32_t value, const char** result, uint32_t* result_length) {
  auto* text = static_cast<char*>(ScratchBuffer(kNumberTextSize));
  if (text == nullptr) return;  // no room: the option still takes effect
  *result_length = WriteDecimal(value, text, kNumberTextSize);
  *result = text;
}

bool QuickScanOn(const Drv_FCB* fcb) { return (fcb->io_flags & kIoQuickScan) != 0; }

void SetQuickScanFlag(Drv_FCB* fcb, bool on) {
  fcb->io_flags = static_cast<uint8_t>(on ? fcb->io_flags | kIoQuickScan
                                          : fcb->io_flags & ~kIoQuickScan);
}

uint32_t BufferingSwitch(const Drv_FCB* fcb) {
  return QuickScanOn(fcb) ? BufferedFile::kBufferingOn : BufferedFile::kBufferingOff;
}

// The block's BufferedFile, made when it has none; null without memory.
BufferedFile* FileOf(Drv_FCB* fcb) {
  if (fcb->file == nullptr) {
    auto* file = static_cast<BufferedFile*>(Qor$AllocZero(sizeof(BufferedFile)));
    if (file == nullptr) return nullptr;
    file->Init();
    fcb->file = file;
  }
  return fcb->file;
}

// Reads the count of "FILEBUFFERS=<value>": non-digits are skipped up to
// the first digit, the count runs to the first non-digit after it. False
// when there is no digit. A count above kMaxFileBuffers sets *too_large.
bool ReadBufferCount(const char* value, uint32_t* count, bool* too_large) {
  while (*value != '\0' && !IsDigit(*value)) ++value;
  if (*value == '\0') return false;
  uint64_t n = 0;
  *too_large = false;
  for (; IsDigit(*value); ++value) {
    n = n * 10 + static_cast<uint64_t>(*value - '0');
    if (n > kMaxFileBuffers) *too_large = true;
    if (*too_large) n = kMaxFileBuffers;  // keeps the sum from wrapping
  }
  *count = static_cast<uint32_t>(n);
  return true;
}

void SetFileBuffers(Drv_FCB* fcb, const char* value) {
  uint32_t count = 0;
  bool too_large = false;
  if (!ReadBufferCount(value, &count, &too_large)) return;
  // No buffer may be that large: the request is not even made, so the file
  // keeps its buffer on every platform.
  if (too_large) return;
  const uint32_t record_len = fcb->record_len;
  const uint32_t size = std::max(count * kFileBufferUnit, record_len);
  // A buffer of no bytes would leave the BufferedFile with the old memory
  // after it was freed here; the old buffer stays instead.
  if (size == 0) return;
  auto* memory = static_cast<uint8_t*>(Qor$AllocZero(size));
  if (memory == nullptr) return;
  BufferedFile* file = FileOf(fcb);
  if (file == nullptr) {
    Qor$Free(memory);
    return;
  }
  file->SetBuffer(BufferingSwitch(fcb), memory, size);
  if (file->data() != memory) {
    // The window could not move (its bytes could not be written before a
    // shrink, or the mode could not switch): old buffer and window stay.
    Qor$Free(memory);
    return;
  }
  Qor$Free(fcb->buffer);
  fcb->buffer = memory;
  fcb->buffer_size = size;
}

void SetQuickScan(Drv_FCB* fcb, const char* value) {
  bool on = false;
  if (StartsWith(value, kOn)) {
    on = true;
  } else if (!StartsWith(value, kOff)) {
    return;
  }
  if (QuickScanOn(fcb) == on) return;
  BufferedFile* file = FileOf(fcb);
  if (file == nullptr) return;
  SetQuickScanFlag(fcb, on);
  file->SetBuffer(BufferingSwitch(fcb), fcb->buffer, fcb->buffer_size);
  // The flag must say how the BufferedFile really works.
  if (file->error() != 0) SetQuickScanFlag(fcb, !on);
}

}  // namespace

int ApplyOption(Drv_FCB* fcb, char* text, const char** result, uint32_t* result_length) {
  *result = nullptr;
  *result_length = 0;
  if (text == nullptr) return 0;
  const char* option = drv_Strup(text);
  if (StartsWith(option, kFileBuffers)) {
    AnswerNumber(fcb->buffer_size, result, result_length);
    const char* rest = option + std::strlen(kFileBuffers);
    if (*rest == '=') SetFileBuffers(fcb, rest + 1);
  } else if (StartsWith(option, kQuickScan)) {
    const char* answer = QuickScanOn(fcb) ? kOn : kOff;
    *result = answer;
    *result_length = static_cast<uint32_t>(std::strlen(answer));
    const char* rest = option + std::strlen(kQuickScan);
    if (*rest == '=') SetQuickScan(fcb, rest + 1);
  }
  return 0;
}

const char* RegisterAnswer(uint32_t* length) {
  *length = WriteDecimal(reinterpret_cast<uintptr_t>(&Dos$DrvReg), tls_register_text,
                         kRegisterTextSize);
  return tls_register_text;
}

}  // namespace q9dos
