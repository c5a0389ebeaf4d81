// One element of a field, as text and back, by its type code
// (runtime/records/field_types.h):
//
//   BYTE USHORT ULONG          unsigned decimal integers
//   SHORT LONG DATE TIME       signed decimal integers (a date and a time are
//                              the host's signed day and time counts); a
//                              date or time whose layout gives its counting
//                              is ISO text (date_time_text.h)
//   REAL4 REAL8                IEEE numbers, in the fewest digits that give
//                              the same bits back ("0.1", "-2.5e+20",
//                              "inf"); a NaN comes out as hex
//   PACKED/UNPACKED DECIMAL    decimal_text.h; a packed field whose type
//                              text is kUnsignedTypeText is unsigned
//   STRING                     the text without its trailing blanks; filled
//                              up with blanks
//   ZSTRING                    the text before the terminating zero; at most
//                              size - 1 characters, zero-filled
//   LSTRING                    the text that the length byte counts; at most
//                              size - 1 characters, zero-filled
//   STRING marked raw          hex always, even for printable bytes: the
//                              layout type bytes(n), whose bytes are any
//                              values; it takes only hex back
//   every other type           hex (hex_text.h)
//
// Texts are printable ASCII (0x20..0x7E). A string with any other byte, a
// string that does not keep its type's form (no terminating zero, a length
// byte beyond the field, bytes after the text that are not zero) and a
// string that would itself read "hex:..." come out as hex, so that decoding
// and encoding give every byte back.
//
// Given a text encoding, string texts are UTF-8 and their bytes those of
// the encoding's code page: a byte from 0x80 up is a character of the code
// page, one the code page does not define makes the string hex, and a text
// with a character the code page lacks is refused. A string's size counts
// bytes of the code page. Control characters (C0, DEL and C1) are hex
// either way.
#ifndef Q9_LAYOUT_CODEC_FIELD_CODEC_H_
#define Q9_LAYOUT_CODEC_FIELD_CODEC_H_

#include <cstdint>
#include <string>

#include "layout/codec/field_traits.h"
#include "runtime/records/descriptor_walker.h"

namespace q9dos {

class TextEncoding;

std::string DecodeElement(const DescriptorField& field, const uint8_t* bytes,
                          const TextEncoding* encoding = nullptr);

// Writes field.elem_size bytes. Returns "" or why the text does not fit.
std::string EncodeElement(const DescriptorField& field, const std::string& text,
                          uint8_t* out, const TextEncoding* encoding = nullptr);

// True when the decoded text of the field goes into JSON as a number: the
// integers and finite reals, unless the text is hex.
bool IsJsonNumber(const DescriptorField& field, const std::string& text);

}  // namespace q9dos

#endif  // Q9_LAYOUT_CODEC_FIELD_CODEC_H_
