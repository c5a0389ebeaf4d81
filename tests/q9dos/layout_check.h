// Layout texts and import rows from arbitrary bytes, checked the way q9dos
// uses them. Shared by the layout and import_rows fuzz targets and the
// replay of their stored inputs (fuzz/corpus/layout, fuzz/corpus/import_rows).
#ifndef Q9_TESTS_Q9DOS_LAYOUT_CHECK_H_
#define Q9_TESTS_Q9DOS_LAYOUT_CHECK_H_

#include <cstddef>
#include <cstdint>
#include <string>

namespace q9dos {

// The bytes are a layout file. A layout that parses must build a
// RecordLayout, and every column must give back, encoded, the bytes its
// decoded text came from, on a cleared record and on one of 0xA5 bytes; a
// layout that does not parse must say where and why. Returns what went
// wrong, or "".
std::string CheckLayoutInput(const uint8_t* data, size_t size);

// Byte 0 bit 0 picks JSON lines over CSV; the rest is the input, read with
// a small layout of every kind of field, by import's own row reading
// (ImportRows). Each record it encodes must read back as values that
// write the same bytes; a row or input that cannot be used must be refused
// with a message (RecordError) and no other exception. Returns what went
// wrong, or "".
std::string CheckImportRowsInput(const uint8_t* data, size_t size);

}  // namespace q9dos

#endif  // Q9_TESTS_Q9DOS_LAYOUT_CHECK_H_
