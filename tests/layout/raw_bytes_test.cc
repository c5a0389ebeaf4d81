// The layout type bytes(n): a blank-padded string field marked raw, shown
// and read back only as hex, holding any bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layout/codec/field_codec.h"
#include "layout/codec/field_value.h"
#include "layout/codec/layout_parser.h"
#include "layout/codec/record_layout.h"
#include "layout/guess/field_problem.h"
#include "runtime/records/field_types.h"

namespace q9dos {

namespace {

// Parses layout text and expects no error; on an error it still returns a layout, built from a
// single-byte field, so the test goes on to fail on its checks instead of using an empty
// descriptor.
RecordLayout Parsed(const std::string& text) {
  ParsedLayout parsed = ParseLayout(text, "raw.layout");
  EXPECT_EQ(parsed.error, "");
  if (!parsed.error.empty()) return RecordLayout(ParseLayout("X byte\n", "x").descriptor);
  return RecordLayout(std::move(parsed.descriptor));
}

TEST(RawBytes, IsAStringFieldMarkedRawThatReadsBackAsWritten) {
  // ID long takes bytes 0 to 3, so KEY starts at 4; its two 6-byte elements are columns 1 and 2,
  // NAME is column 3, and 4 + 6 + 6 + 4 gives the 20-byte record. The type name is matched in
  // upper case too.
  const RecordLayout layout = Parsed("ID long\nKEY BYTES(6) [2]\nNAME string(4)\n");
  ASSERT_EQ(layout.Columns().size(), 4u);
  const Column& key = layout.Columns()[1];
  EXPECT_EQ(key.field.type, kTypeString);
  EXPECT_EQ(key.field.elem_size, 6u);
  EXPECT_EQ(key.offset, 4u);
  EXPECT_TRUE(IsRawBytes(key.field));
  EXPECT_FALSE(IsRawBytes(layout.Columns()[3].field));
  EXPECT_EQ(ValueKindOf(key.field), ValueKind::kBytes);
  EXPECT_EQ(ValueKindOf(layout.Columns()[3].field), ValueKind::kText);
  EXPECT_EQ(layout.RecordSize(), 20u);
  // The type as it is shown is a type the parser reads.
  EXPECT_EQ(DescribeFieldType(key.field), "BYTES(6)");
  // Feeding the described type back through the parser must give a raw field again, so the shown
  // text and the parsed syntax stay in step.
  const RecordLayout again = Parsed("K " + DescribeFieldType(key.field) + "\n");
  EXPECT_TRUE(IsRawBytes(again.Columns()[0].field));
}

TEST(RawBytes, RefusesABadSizeInOneLine) {
  const char* kBad[] = {"K bytes\n",      "K bytes(0)\n", "K bytes(x)\n",
                        "K bytes(4,2)\n", "K bytes()\n",  "K bytes(-1)\n"};
  for (const char* text : kBad) {
    const std::string error = ParseLayout(text, "t.layout").error;
    EXPECT_EQ(error,
              "t.layout:1: field \"K\": bytes takes its size, 1 or more bytes: bytes(16)")
        << text;
  }
  EXPECT_NE(ParseLayout("K bytes(4) unsigned\n", "t.layout").error.find("packed-decimal"),
            std::string::npos);
  EXPECT_NE(ParseLayout("K bytess(4)\n", "t.layout").error.find("did you mean bytes?"),
            std::string::npos);
}

// Every byte value, printable ones too, is hex both ways; text and hex of
// another length are refused and leave the bytes as they were.
TEST(RawBytes, EveryByteValueIsHexBothWays) {
  const RecordLayout layout = Parsed("K bytes(256)\n");
  // back starts as 0xAA in every byte, so any byte Encode failed to write shows up as a mismatch.
  std::vector<uint8_t> record(256), back(256, 0xAA);
  std::string hex = "hex:";
  static const char kDigits[] = "0123456789abcdef";
  for (int i = 0; i < 256; ++i) {
    record[i] = static_cast<uint8_t>(i);
    hex += kDigits[i >> 4];
    hex += kDigits[i & 15];
  }
  EXPECT_EQ(layout.Decode(0, record.data()), hex);
  ASSERT_EQ(layout.Encode(0, hex, back.data()), "");
  EXPECT_EQ(back, record);
  EXPECT_EQ(FieldElementProblem(layout.Columns()[0].field, record.data()), "");

  const RecordLayout small = Parsed("K bytes(3)\n");
  uint8_t abc[3] = {'a', 'b', 'c'};
  EXPECT_EQ(small.Decode(0, abc), "hex:616263");
  // Plain text is refused even when every byte is printable, and hex of two bytes for a three-byte
  // field is refused too, leaving abc unchanged.
  EXPECT_EQ(small.Encode(0, "abc", abc),
            "field K (BYTES(3)): a BYTES(3) field takes only hex:... values");
  EXPECT_NE(small.Encode(0, "hex:6162", abc), "");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(abc), 3), "abc");
  EXPECT_FALSE(IsJsonNumber(small.Columns()[0].field, "hex:616263"));
}

}  // namespace

}  // namespace q9dos
