// The text of a string element found in place, for the readers that decode
// every row (SQL scans): without a copy, eight bytes at a time.
#ifndef Q9_LAYOUT_TEXT_PLAIN_TEXT_H_
#define Q9_LAYOUT_TEXT_PLAIN_TEXT_H_

#include <cstddef>
#include <cstdint>

#include "runtime/records/descriptor_walker.h"

namespace q9dos {

// Whether every byte is printable ASCII (0x20..0x7E).
bool AllPrintable(const uint8_t* bytes, size_t count);

// Where the text of a string, zstring or lstring element stands among its
// bytes, when it is printable ASCII in its type's form (blank-padded,
// zeros after the terminator, a length byte within the field) and does not
// read "hex:": what the text codec shows for it without a code page. False
// for any other element, which the text codec shows as hex:... Raw bytes
// (IsRawBytes) are no text: callers, which decode every row, test that
// once per column, not here.
bool PlainStringText(const DescriptorField& field, const uint8_t* bytes,
                     const uint8_t** text, size_t* length);

}  // namespace q9dos

#endif  // Q9_LAYOUT_TEXT_PLAIN_TEXT_H_
