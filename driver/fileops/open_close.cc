#include "driver/fileops/open_close.h"

#include <algorithm>
#include <cstring>

#include "driver/base/scratch_buffer.h"
#include "driver/bufio/buffered_file.h"
#include "driver/fileops/driver_options.h"
#include "host/driver_services.h"
#include "host/host_errors.h"

namespace q9dos {

namespace {

// The name service writes a full name of at most this many bytes.
constexpr size_t kFullNameBufferSize = 260;
constexpr char kNoDefaultExtension[] = ".";

bool QuickScanMode(uint32_t mode) { return (mode & kModeQuickScanMask) != 0; }

// The window holds at least two records; record_len is at most 65535, so
// doubling it cannot overflow.
uint32_t BufferSizeFor(uint32_t mode, uint32_t record_len) {
  const uint32_t size = QuickScanMode(mode) ? kQuickScanBufferSize : kDirectBufferSize;
  return std::max(size, 2 * record_len);
}

// Applies the options of the declaration's text from left to right: each
// "/" starts one, whose text runs to the end of the option text. They are
// read from a copy, since reading upper-cases them and the declared text
// must stay as declared.
int ApplyDeclaredOptions(Drv_FCB* fcb) {
  if (fcb->options == nullptr || std::strchr(fcb->options, '/') == nullptr) {
    return 0;
  }
  char* text = drv_MakeCSTRING(fcb->options, kTextZeroTerminated);
  if (text == nullptr) return kErrNotEnoughMemory;
  for (char* slash = std::strchr(text, '/'); slash != nullptr;
       slash = std::strchr(slash + 1, '/')) {
    const char* answer = nullptr;
    uint32_t answer_length = 0;
    ApplyOption(fcb, slash + 1, &answer, &answer_length);
  }
  Qor$Free(text);
  return 0;
}

// The steps of OpenFile that can fail; the caller releases what they made.
int OpenSteps(Drv_FCB* fcb, uint32_t mode) {
  int error = CheckFileName(fcb);
  if (error != 0) return error;

  auto* file = static_cast<BufferedFile*>(Qor$AllocZero(sizeof(BufferedFile)));
  if (file == nullptr) return kErrNotEnoughMemory;
  file->Init();
  fcb->file = file;
  error = file->Open(fcb->name, mode);
  if (error != 0) return error;
  // The cached size is where appends land: a length the host cannot tell
  // must fail the open, not pass for an empty file.
  uint32_t length = 0;
  error = file->QueryLength(&length);
  if (error != 0) return error;
  fcb->file_size = length;

  if ((fcb->attrs & kAttrOem) != 0) {
    fcb->oem_buffer = static_cast<uint8_t*>(Qor$AllocZero(fcb->record_len));
    if (fcb->oem_buffer == nullptr) return kErrNotEnoughMemory;
  }

  const uint32_t size = BufferSizeFor(mode, fcb->record_len);
  auto* buffer = static_cast<uint8_t*>(Qor$AllocZero(size));
  if (buffer == nullptr) return kErrNotEnoughMemory;
  fcb->buffer = buffer;
  fcb->buffer_size = size;
  const bool quick_scan = QuickScanMode(mode);
  if (quick_scan) fcb->io_flags |= kIoQuickScan;
  file->SetBuffer(quick_scan ? BufferedFile::kBufferingOn : BufferedFile::kBufferingOff,
                  buffer, size);
  if (file->data() != buffer) {
    return file->error() != 0 ? file->error() : kErrNotEnoughMemory;
  }

  error = ApplyDeclaredOptions(fcb);
  if (error != 0) return error;
  if ((mode & kModeAccessMask) == 0) fcb->io_flags |= kIoReadOnly;
  if ((mode & kModeSharingMask) == kModeDenyNone) fcb->io_flags |= kIoShared;
  return 0;
}

}  // namespace

bool HasOpenFile(const Drv_FCB* fcb) {
  return fcb->file != nullptr && fcb->file->handle() != 0;
}

int OpenFile(Drv_FCB* fcb, uint32_t mode) {
  if (HasOpenFile(fcb)) return kErrFileAlreadyOpen;
  ReleaseFile(fcb);
  // A block the host kept in use since an earlier open still has that
  // open's bits; this open decides them anew.
  fcb->io_flags &= static_cast<uint8_t>(~(kIoShared | kIoReadOnly | kIoQuickScan));
  const int error = OpenSteps(fcb, mode);
  if (error != 0) ReleaseFile(fcb);
  return error;
}

int FlushFile(Drv_FCB* fcb) {
  if (!HasOpenFile(fcb)) return 0;
  const int flushed = fcb->file->Flush();
  const int committed = fcb->file->Commit();
  return flushed != 0 ? flushed : committed;
}

int CloseFile(Drv_FCB* fcb) {
  if (HasOpenFile(fcb)) {
    const int error = fcb->file->Flush();
    if (error != 0) return error;
    fcb->file->Commit();  // the bytes reached the host; the close goes on
  }
  ReleaseFile(fcb);
  return 0;
}

void ReleaseFile(Drv_FCB* fcb) {
  if (fcb->file != nullptr) {
    fcb->file->Destroy();
    Qor$Free(fcb->file);
    fcb->file = nullptr;
  }
  Qor$Free(fcb->buffer);
  fcb->buffer = nullptr;
  ReleaseScratchBuffer();
  Qor$Free(fcb->oem_buffer);
  fcb->oem_buffer = nullptr;
}

int CheckFileName(Drv_FCB* fcb) {
  char full[kFullNameBufferSize];
  const int error = drv_ChkName(fcb->name, full, kNoDefaultExtension, 0);
  if (error != 0) return error;
  char* copy = drv_MakeCSTRING(full, kTextZeroTerminated);
  if (copy == nullptr) return kErrNotEnoughMemory;
  Qor$Free(fcb->name);
  fcb->name = copy;
  return 0;
}

}  // namespace q9dos
