// On Windows the system converts between its own OEM and ANSI code pages,
// as every other program on the machine does.
#include <windows.h>

#include "runtime/records/code_pages.h"

namespace q9dos {

namespace {

// The system calls take a 32-bit length; longer texts go in pieces.
constexpr size_t kMaxPiece = 0x40000000;

}  // namespace

void PlatformOemToAnsi(uint8_t* text, size_t length) {
  for (size_t done = 0; done < length;) {
    size_t piece = length - done < kMaxPiece ? length - done : kMaxPiece;
    char* at = reinterpret_cast<char*>(text + done);
    OemToCharBuffA(at, at, static_cast<DWORD>(piece));
    done += piece;
  }
}

void PlatformAnsiToOem(uint8_t* text, size_t length) {
  for (size_t done = 0; done < length;) {
    size_t piece = length - done < kMaxPiece ? length - done : kMaxPiece;
    char* at = reinterpret_cast<char*>(text + done);
    CharToOemBuffA(at, at, static_cast<DWORD>(piece));
    done += piece;
  }
}

bool PlatformConvertsCp437Cp1252() { return GetOEMCP() == 437 && GetACP() == 1252; }

}  // namespace q9dos
