// The host's class descriptor: the byte format that describes a record's
// layout (the record itself and its fields in declaration order). Programs
// build descriptors with ClassDescriptorBuilder; the runtime reads them in
// ClassDesc, Qor$CLEAR and the character conversions. All numbers are
// little-endian and every value is stored and loaded byte by byte.
//
// Header, 14 bytes:
//   +0  u8   record type: 22 (a group) for a well-formed record; any other
//            value is passed on, and the driver refuses such a record
//   +1  u8   flags: bit 0 set = the record's name and label follow the
//            header as two zero-terminated texts; other bits must be 0
//   +2  u32  record size in bytes
//   +6  u32  number of fields (the record itself not counted)
//   +10 u32  total length of the descriptor in bytes, header included
// then, with flag bit 0, the record's name and label, then one entry per
// field in declaration order. The last entry ends exactly at the total
// length.
//
// Every entry starts with its type code and its form byte.
//
// Full form (form 1), 26 bytes or more:
//   +0  u8   type code (field_types.h)
//   +1  u8   form: 1
//   +2  u8   level: 1 for the record's direct members, one deeper inside
//            each group (1..255)
//   +3  u8   type parameter (decimals of types 10 and 11)
//   +4  u32  entry length in bytes, this header included
//   +8  u32  byte offset of the field within the record
//   +12 u32  size of one element in bytes (a group: the extent of its
//            members)
//   +16 u32  group member count: for a group (type 22) the number of fields
//            nested in it at any depth, which follow it directly; else 0
//   +20 u8   digits of types 10 and 11, else 0
//   +21 u8   number of dimensions, 0..21
//   +22 u32  each dimension size (at least 1), one after another
//   then four zero-terminated texts: name, label, type text (up to 99
//   characters; a picture of a string type, for example) and descriptor text
//   (up to 99 characters). The texts end exactly at the entry length.
//
// Short form (form 2), a text field over the whole record:
//   +0  u8   type code
//   +1  u8   form: 2
//   +2  u16  position, from the start of the descriptor, of the zero that
//            ends the name (a check on the entry's extent)
//   +4       the name, zero-terminated
//   The field has level 1, offset 0, the record size as its element size,
//   no dimensions, no type parameter, and empty label and texts.
//   Example, a 256-byte record with one 256-byte fixed string (34 bytes):
//     16 00 | 00 01 00 00 | 01 00 00 00 | 22 00 00 00 | 12 02 21 00 |
//     "ITMLIST:ITMNAME" 00
//
// A descriptor is well formed when, besides the lengths above:
//   - the first field has level 1 and a field's level is at most one deeper
//     than the previous field's, and deeper only after a group;
//   - a group's member count covers exactly the fields that follow it at a
//     deeper level;
//   - every field (all its elements) lies within its innermost group's first
//     element, and every field lies within the record.
// Readers refuse anything else as a whole; they never read past the total
// length, and never write outside the record that the header describes.
#ifndef Q9_RUNTIME_RECORDS_CLASS_DESCRIPTOR_FORMAT_H_
#define Q9_RUNTIME_RECORDS_CLASS_DESCRIPTOR_FORMAT_H_

#include <cstddef>
#include <cstdint>

namespace q9dos {

// Header.
constexpr size_t kDescRecordTypeAt = 0;
constexpr size_t kDescFlagsAt = 1;
constexpr size_t kDescRecordSizeAt = 2;
constexpr size_t kDescFieldCountAt = 6;
constexpr size_t kDescTotalLengthAt = 10;
constexpr size_t kDescHeaderSize = 14;
constexpr uint8_t kDescFlagRecordTexts = 0x01;

// Entries.
constexpr uint8_t kEntryFormFull = 1;
constexpr uint8_t kEntryFormShort = 2;

constexpr size_t kEntryTypeAt = 0;
constexpr size_t kEntryFormAt = 1;
constexpr size_t kEntryLevelAt = 2;
constexpr size_t kEntryTypeParamAt = 3;
constexpr size_t kEntryLengthAt = 4;
constexpr size_t kEntryOffsetAt = 8;
constexpr size_t kEntryElemSizeAt = 12;
constexpr size_t kEntryGroupCountAt = 16;
constexpr size_t kEntryDigitsAt = 20;
constexpr size_t kEntryDimCountAt = 21;
constexpr size_t kEntryDimsAt = 22;
constexpr size_t kEntryTextCount = 4;  // name, label, type text, desc text
constexpr size_t kEntryMinSize = kEntryDimsAt + kEntryTextCount;

constexpr size_t kShortEntryEndAt = 2;
constexpr size_t kShortEntryNameAt = 4;

constexpr int kMaxDimensions = 21;
constexpr size_t kMaxFieldText = 99;  // type text and descriptor text
constexpr int kMaxLevel = 255;

// The field descriptor record that class_descriptor::FieldDesc returns:
// kFieldDescSize bytes, zero except for these.
constexpr size_t kFieldDescSize = 412;
constexpr size_t kFdDescTextAt = 100;    // zero-terminated, up to 99 chars
constexpr size_t kFdDimCountAt = 200;    // signed byte, 0 = no dimensions
constexpr size_t kFdDimsAt = 201;        // u32 each
constexpr size_t kFdTypeAt = 285;        // type code
constexpr size_t kFdOffsetAt = 286;      // u32 byte offset in the record
constexpr size_t kFdElemSizeAt = 290;    // u32 size of one element
constexpr size_t kFdTypeParamAt = 294;   // type parameter
constexpr size_t kFdDigitsAt = 295;      // digits of types 10 and 11
constexpr size_t kFdTypeTextAt = 298;    // zero-terminated, up to 99 chars
constexpr size_t kFdGroupCountAt = 398;  // u32 fields nested in a group
constexpr size_t kFdLevelAt = 410;       // 0 the record, 1 its members, ...

static_assert(kFdDimsAt + 4 * kMaxDimensions == kFdTypeAt,
              "dimension sizes end where the type code begins");
static_assert(kFdTypeTextAt + kMaxFieldText + 1 == kFdGroupCountAt,
              "type text ends where the group count begins");

}  // namespace q9dos

#endif  // Q9_RUNTIME_RECORDS_CLASS_DESCRIPTOR_FORMAT_H_
