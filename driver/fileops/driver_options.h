// The driver options of a DOS file, FILEBUFFERS and QUICKSCAN, and the
// REGISTER command of OP_SEND.
//
// Syntax, matched by prefix after upper-casing:
//   FILEBUFFERS       answers buffer_size as decimal text
//   FILEBUFFERS=n     also sets a buffer of max(n * 512, record_len) bytes;
//                     non-digits before n are skipped, text after it ignored
//   QUICKSCAN         answers "ON" or "OFF" (io_flags kIoQuickScan)
//   QUICKSCAN=ON      also turns the buffer window on
//   QUICKSCAN=OFF...  also turns it off
// Anything else answers nothing and changes nothing.
#ifndef Q9_DRIVER_FILEOPS_DRIVER_OPTIONS_H_
#define Q9_DRIVER_FILEOPS_DRIVER_OPTIONS_H_

#include <cstdint>

#include "host/records.h"

namespace q9dos {

constexpr uint32_t kFileBufferUnit = 512;
// The largest FILEBUFFERS count that is multiplied by kFileBufferUnit; a
// larger one asks for more memory than any buffer may have.
constexpr uint32_t kMaxFileBuffers = 0x7FFFFF;

// Applies one option. `text` is upper-cased in place. The answer (the value
// before any change) goes to *result / *result_length: null and 0 when the
// text names no option or no room for the answer can be had. A number is
// answered in the thread's ScratchBuffer, so it is valid until that buffer
// is next written or released; "ON" and "OFF" are constant.
//
// A FILEBUFFERS size that cannot be allocated (every n above
// kMaxFileBuffers among them), or that comes out as 0, leaves the old buffer
// in place and working. A QUICKSCAN switch that the BufferedFile cannot make
// (its window cannot be written) leaves kIoQuickScan as it was. Returns 0.
int ApplyOption(Drv_FCB* fcb, char* text, const char** result, uint32_t* result_length);

// Writes the decimal address of the registration record into the calling
// thread's RegisterText and returns that text; *length gets its length.
const char* RegisterAnswer(uint32_t* length);

}  // namespace q9dos

#endif  // Q9_DRIVER_FILEOPS_DRIVER_OPTIONS_H_
