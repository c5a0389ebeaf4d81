// Record layout files: a record declared as text, turned into the host's
// class descriptor by ClassDescriptorBuilder.
//
//   # customer.layout: one customer, 96 bytes
//   record CUSTOMER "Customer master"
//   ID          long
//   group NAME  "Full name"
//     FIRST     string(20)
//     LAST      string(20)  "Last name"
//   end
//   BALANCE     packed-decimal(9,2)
//   SCORES      short [3,4]            # 12 elements
//   CODE        zstring(6) over ID     # laid over ID
//   size 128                           # optional: a record longer than its fields
//
// One declaration a line; blanks and indentation do not matter; "#" starts
// a comment outside quotes. Lines:
//
//   record NAME ["label"]       the record's own name and label (optional,
//                               before the first field)
//   size N                      the record length, at least the fields' extent
//   group NAME [DIMS] [PLACE] ["label"]   opens a group, closed by "end"
//   end
//   NAME TYPE [DIMS] [PLACE] [unsigned] ["label"]    a field
//
// NAME is made of letters, digits, "_", "$", ":" and "-". TYPE is a
// type name of runtime/records/field_types.h in lower case with "-" for blanks
// (byte short ushort date time long ulong real4 real8 packed-decimal
// unpacked-decimal legacy-real4 legacy-real8 string zstring lstring binary
// host-type-12 ...), the same name as the driver and `q9dos stat` write it
// ("LONG", "PACKED DECIMAL(9,2) UNSIGNED"; any case), or a type code
// number, with its size in parentheses
// where the type needs one: a string's bytes (string(20); an lstring's
// bytes include its length byte), a decimal's digits and decimal places
// (packed-decimal(9,2); the places default to 0), the bytes of binary and
// host types and of codes the runtime does not know. Fixed-size types take
// no size (or their own). DIMS gives dimension sizes, [3] or [3,4]; a
// dimensioned group repeats all its members. PLACE puts the field or group
// at a byte offset instead of after the previous one: "at N" (within the
// record; for a group member the offset is still counted from the record's
// start) or "over NAME", the offset of an earlier field or group of the
// same group. A field placed lower than the end of what is laid out
// overlays it; the next field then starts after the furthest storage laid
// out so far. "unsigned" marks a packed-decimal field that holds no sign:
// it is written with the sign nibble 0xF (as COBOL writes PIC 9 COMP-3) and
// refuses negative values. "label" is a quoted text with \" and \\ escapes.
// "bytes(N)" declares N raw bytes of any value: a string field marked raw
// (field_codec.h), shown and read back only as hex:....
// A date or time field may say how it counts, "date(day1=1800-12-28)",
// "time(unit=0.01s)" or "time(unit=0.01s,midnight=1)" (date_time_text.h):
// its values are then ISO dates and times.
//
// A layout that cannot be built is refused with the line and the problem:
// "orders.layout:7: field \"QTY\": digits not 1..31".
#ifndef Q9_LAYOUT_CODEC_LAYOUT_PARSER_H_
#define Q9_LAYOUT_CODEC_LAYOUT_PARSER_H_

#include <cstdint>
#include <string>
#include <vector>

namespace q9dos {

// The longest record a file may have; a layout whose fields or "size" go
// beyond it is refused.
constexpr uint32_t kLargestRecordSize = 65535;

struct ParsedLayout {
  std::vector<uint8_t> descriptor;  // empty when `error` is set
  std::string error;                // "SOURCE:LINE: problem"
};

// `source` names the text in error messages (the file name).
ParsedLayout ParseLayout(const std::string& text, const std::string& source);

// Reads and parses a layout file; a file that cannot be read throws
// RecordError with the host error for it.
std::vector<uint8_t> LoadLayoutFile(const std::string& path);

// The type code of a layout type name ("packed-decimal", "long", "24"), in
// any case and with blanks for "-" ("PACKED DECIMAL"), or -1.
int LayoutTypeCode(const std::string& name);

}  // namespace q9dos

#endif  // Q9_LAYOUT_CODEC_LAYOUT_PARSER_H_
