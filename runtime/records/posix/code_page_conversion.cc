// Outside Windows the OEM and ANSI character sets are code pages 437 and
// 1252, converted by the runtime's own tables.
#include "runtime/records/code_pages.h"

namespace q9dos {

void PlatformOemToAnsi(uint8_t* text, size_t length) { TableOemToAnsi(text, length); }

void PlatformAnsiToOem(uint8_t* text, size_t length) { TableAnsiToOem(text, length); }

bool PlatformConvertsCp437Cp1252() { return true; }

}  // namespace q9dos
