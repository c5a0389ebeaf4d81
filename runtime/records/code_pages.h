// Conversion of text between the OEM character set (code page 437) and the
// ANSI character set (code page 1252).
//
// The tables map each byte to the byte of the same character in the other
// code page. A character that the other code page lacks becomes its
// unaccented base letter when that is an ASCII letter (Š -> S, À -> A),
// otherwise '?' (box drawing, most Greek letters, typographic quotes, and
// the five byte values that code page 1252 leaves undefined). Bytes below
// 0x80 are unchanged both ways.
//
// The platform conversion is what Qor$OEMTOANSIdesc and Qor$ANSITOOEMdesc
// use: on Windows the system's own (OemToCharBuffA, CharToOemBuffA, between
// the system's OEM and ANSI code pages), elsewhere these tables.
#ifndef Q9_RUNTIME_RECORDS_CODE_PAGES_H_
#define Q9_RUNTIME_RECORDS_CODE_PAGES_H_

#include <cstddef>
#include <cstdint>

namespace q9dos {

uint8_t OemToAnsiByte(uint8_t oem);
uint8_t AnsiToOemByte(uint8_t ansi);

// In place, by the tables.
void TableOemToAnsi(uint8_t* text, size_t length);
void TableAnsiToOem(uint8_t* text, size_t length);

// In place, by the platform's conversion.
void PlatformOemToAnsi(uint8_t* text, size_t length);
void PlatformAnsiToOem(uint8_t* text, size_t length);
// True when the platform converts between code pages 437 and 1252, so that
// it agrees with the tables wherever both code pages hold the character.
bool PlatformConvertsCp437Cp1252();

}  // namespace q9dos

#endif  // Q9_RUNTIME_RECORDS_CODE_PAGES_H_
