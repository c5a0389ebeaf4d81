// Opening, closing, flushing and naming a DOS file for its control block.
//
// An open file owns three things, made by OpenFile and released by
// CloseFile: `file` (the BufferedFile), `buffer` (caller memory of the
// BufferedFile, `buffer_size` bytes) and `oem_buffer` (a record-sized block
// for character conversion, only when attrs has kAttrOem).
#ifndef Q9_DRIVER_FILEOPS_OPEN_CLOSE_H_
#define Q9_DRIVER_FILEOPS_OPEN_CLOSE_H_

#include <cstdint>

#include "host/records.h"

namespace q9dos {

// Window sizes chosen by the open mode, before record length and options.
constexpr uint32_t kDirectBufferSize = 512;
constexpr uint32_t kQuickScanBufferSize = 1024;

// Open-mode bits the driver reads.
constexpr uint32_t kModeAccessMask = 0x03;     // 0: read only
constexpr uint32_t kModeQuickScanMask = 0x30;  // either bit: buffered window
constexpr uint32_t kModeSharingMask = 0xF0;
constexpr uint32_t kModeDenyNone = 0x40;  // shared file

// Whether the block holds a BufferedFile with an open handle.
bool HasOpenFile(const Drv_FCB* fcb);

// Opens the file named by fcb->name in `mode`: full name, BufferedFile,
// length, buffers, the declaration's driver options, io_flags. Leftovers of
// an earlier life of the block that never had a handle (a BufferedFile or
// buffer made by an option) are released first. A block that already holds
// an open file is refused with 92 and left untouched. Returns 0, the name check's
// or the host's error, or 8 when memory runs out; on failure everything the
// call made is released again and the block holds no file.
int OpenFile(Drv_FCB* fcb, uint32_t mode);

// Writes the window and commits the file. Returns 0, or the error of the
// flush or of the commit; a failed flush leaves the window dirty for the
// next flush. Without a file it does nothing and returns 0.
int FlushFile(Drv_FCB* fcb);

// Writes the window and releases the open file. When the window cannot be
// written, returns that error and keeps the file open with its window and
// buffers intact, so the program can try again; nothing is lost silently.
// A commit failure after a successful write does not hold the close up.
// Returns 0 otherwise, also when there is no file.
int CloseFile(Drv_FCB* fcb);

// Releases the BufferedFile (closing its handle without writing the
// window), `buffer`, `oem_buffer` and the calling thread's ScratchBuffer.
void ReleaseFile(Drv_FCB* fcb);

// Replaces fcb->name by its full name (drv_ChkName). Returns 0, the name
// service's error (name left alone), or 8 when the copy cannot be made
// (name left alone).
int CheckFileName(Drv_FCB* fcb);

}  // namespace q9dos

#endif  // Q9_DRIVER_FILEOPS_OPEN_CLOSE_H_
