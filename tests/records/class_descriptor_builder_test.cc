/*
 * Tests that ClassDescriptorBuilder lays out fields, groups, overlays, decimals and dimensions
 * into a byte vector that ClassDesc reads back. Field 0 describes the whole record, and fields 1
 * to n follow in declaration order, each with its type, level, offset, element size, descendant
 * count and dimensions. A shape that cannot be stored makes Build return an empty vector and
 * leaves a message in Error. Names and labels read back come from the host allocator and must be
 * freed by the caller. The last tests cover the per-type size rules and type names.
 */
#include "runtime/records/class_descriptor_builder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "host/class_descriptor.h"
#include "host/driver_services.h"
#include "runtime/testing/allocation_faults.h"
#include "tests/records/descriptor_helpers.h"

namespace q9dos {

namespace {

// This copies and frees a name or label from the reader. Null becomes "<null>", so a failed fetch
// shows up as a readable mismatch.
std::string TakeText(char* text) {
  std::string copy = text != nullptr ? text : "<null>";
  Qor$Free(text);
  return copy;
}

// Worked layout. ID takes 0 to 3. NAME starts at 4, with FIRST at 4 and LAST at 24, for a group
// size of 41. ALT is moved to 0 but leaves the running offset at 45. AMOUNT has 9 digits in 5
// bytes at 45. TOTALS is 3 by 4 longs, 48 bytes at 50, so TAIL sits at 98 and the record is 99
// bytes.
TEST(ClassDescriptorBuilder, LaysOutGroupsOverlaysDecimalsAndDimensions) {
  ClassDescriptorBuilder b;
  b.RecordName("CUST", "Customer");
  b.Field("ID", kTypeLong);
  b.BeginGroup("NAME").Label("Full name");
  b.Field("FIRST", kTypeString, 20);
  b.Field("LAST", kTypeZString, 21);
  b.EndGroup();
  b.Field("ALT", kTypeString, 4).At(0);
  b.Decimal("AMOUNT", 9, 2);
  b.Field("TOTALS", kTypeLong).Dims({3, 4});
  b.Field("TAIL", kTypeByte);
  std::vector<uint8_t> bytes = b.Build();
  ASSERT_FALSE(bytes.empty()) << b.Error();

  ClassDesc reader(bytes.data(), /*flags=*/0);
  ASSERT_EQ(reader.NFields(), 8);
  FieldDescValues record = ReadFieldDesc(reader.FieldDesc(0));
  EXPECT_EQ(record.type, kTypeGroup);
  EXPECT_EQ(record.level, 0);
  EXPECT_EQ(record.offset, 0u);
  EXPECT_EQ(record.elem_size, 99u);
  // group_count counts all descendants, not only direct members. The record holds 8, counting
  // FIRST and LAST, while NAME holds 2.
  EXPECT_EQ(record.group_count, 8u);

  const struct {
    uint8_t type, level;
    uint32_t offset, elem_size, group_count;
    int8_t dims;
    const char* name;
  } kExpected[] = {
      {kTypeLong, 1, 0, 4, 0, 0, "ID"},
      {kTypeGroup, 1, 4, 41, 2, 0, "NAME"},
      {kTypeString, 2, 4, 20, 0, 0, "FIRST"},
      {kTypeZString, 2, 24, 21, 0, 0, "LAST"},
      {kTypeString, 1, 0, 4, 0, 0, "ALT"},  // overlay; next field goes on
      {kTypePackedDecimal, 1, 45, 5, 0, 0, "AMOUNT"},
      {kTypeLong, 1, 50, 4, 0, 2, "TOTALS"},  // 3 x 4 elements
      {kTypeByte, 1, 98, 1, 0, 0, "TAIL"},
  };
  for (int i = 1; i <= 8; ++i) {
    const auto& want = kExpected[i - 1];
    FieldDescValues got = ReadFieldDesc(reader.FieldDesc(i));
    SCOPED_TRACE(want.name);
    EXPECT_EQ(got.type, want.type);
    EXPECT_EQ(got.level, want.level);
    EXPECT_EQ(got.offset, want.offset);
    EXPECT_EQ(got.elem_size, want.elem_size);
    EXPECT_EQ(got.group_count, want.group_count);
    EXPECT_EQ(got.dim_count, want.dims);
    EXPECT_EQ(TakeText(reader.FIELDNAME(i)), want.name);
  }
  // FieldDesc(6) is AMOUNT, with its decimals in the type parameter and its digits beside them.
  // FieldDesc(7) is TOTALS, whose dimensions are stored as consecutive 32-bit values.
  EXPECT_EQ(reader.FieldDesc(6)[kFdTypeParamAt], 2);  // decimals
  EXPECT_EQ(reader.FieldDesc(6)[kFdDigitsAt], 9);
  EXPECT_EQ(LoadU32(reader.FieldDesc(7) + kFdDimsAt), 3u);
  EXPECT_EQ(LoadU32(reader.FieldDesc(7) + kFdDimsAt + 4), 4u);
  EXPECT_EQ(TakeText(reader.FIELDNAME(0)), "CUST");
  EXPECT_EQ(TakeText(reader.FIELDLABEL(0)), "Customer");
  EXPECT_EQ(TakeText(reader.FIELDLABEL(2)), "Full name");
  // A field without a label yields an empty string rather than null.
  EXPECT_EQ(TakeText(reader.FIELDLABEL(3)), "");
  // Indexes past the last field, here 9, or below 0 give null.
  EXPECT_EQ(reader.FieldDesc(9), nullptr);
  EXPECT_EQ(reader.FieldDesc(-1), nullptr);
  EXPECT_EQ(reader.FIELDNAME(9), nullptr);
}

// This compares one field's whole descriptor byte for byte. Every byte not set here must be zero.
// CODE follows the 2-byte PAD, hence offset 2. The description and type text are copied with their
// terminators.
TEST(ClassDescriptorBuilder, FieldDescriptorBytesSitAtTheirOffsets) {
  ClassDescriptorBuilder b;
  b.Field("PAD", kTypeShort);
  b.Field("CODE", kTypeZString, 7)
      .Dims({2, 3, 5})
      .TypeText("@s6")
      .DescText("Product code")
      .Param(9);
  std::vector<uint8_t> bytes = b.Build();
  ASSERT_FALSE(bytes.empty()) << b.Error();
  ClassDesc reader(bytes.data(), /*flags=*/0);
  const uint8_t* d = reader.FieldDesc(2);
  ASSERT_NE(d, nullptr);

  uint8_t expected[kFieldDescSize] = {};
  std::memcpy(expected + 100, "Product code", 13);
  expected[200] = 3;
  StoreU32(expected + 201, 2);
  StoreU32(expected + 205, 3);
  StoreU32(expected + 209, 5);
  expected[285] = kTypeZString;
  StoreU32(expected + 286, 2);
  StoreU32(expected + 290, 7);
  expected[294] = 9;
  std::memcpy(expected + 298, "@s6", 4);
  expected[410] = 1;
  EXPECT_EQ(std::vector<uint8_t>(d, d + kFieldDescSize),
            std::vector<uint8_t>(expected, expected + kFieldDescSize));

  // A pointer handed out earlier stays valid while later ones are fetched.
  const uint8_t* first = reader.FieldDesc(1);
  reader.FieldDesc(2);
  EXPECT_EQ(first[kFdTypeAt], kTypeShort);
}

// All fields are laid out back to back, so each offset is the sum of the sizes before it. For
// packed decimals the given value is the digit count: 7 digits take 4 bytes and 8 digits take 5.
TEST(ClassDescriptorBuilder, SizesEveryTypeByItsRule) {
  const struct {
    int type;
    uint32_t given, bytes;
  } kCases[] = {
      {kTypeByte, 0, 1},
      {kTypeShort, 0, 2},
      {kTypeUShort, 2, 2},
      {kTypeDate, 0, 4},
      {kTypeTime, 0, 4},
      {kTypeLong, 0, 4},
      {kTypeULong, 0, 4},
      {kTypeReal4, 0, 4},
      {kTypeReal8, 0, 8},
      {kTypePackedDecimal, 7, 4},
      {kTypePackedDecimal, 8, 5},
      {kTypeUnpackedDecimal, 5, 5},
      {kTypeHost12, 3, 3},
      {kTypeLegacyReal4, 0, 4},
      {kTypeLegacyReal8, 0, 8},
      {kTypeHost15, 2, 2},
      {kTypeHost16, 6, 6},
      {kTypeHost17, 1, 1},
      {kTypeString, 10, 10},
      {kTypeZString, 1, 1},
      {kTypeLString, 256, 256},
      {kTypeHost21, 3, 3},
      {kTypeHost23, 2, 2},
      {kTypeBinary, 16, 16},
      {200, 5, 5},  // a code the host does not know takes the size given
  };
  ClassDescriptorBuilder b;
  for (const auto& c : kCases) b.Field("F", c.type, c.given);
  std::vector<uint8_t> bytes = b.Build();
  ASSERT_FALSE(bytes.empty()) << b.Error();
  ClassDesc reader(bytes.data(), /*flags=*/0);
  ASSERT_EQ(reader.NFields(), static_cast<int>(std::size(kCases)));
  uint32_t offset = 0;
  for (int i = 1; i <= reader.NFields(); ++i) {
    const auto& c = kCases[i - 1];
    FieldDescValues got = ReadFieldDesc(reader.FieldDesc(i));
    SCOPED_TRACE(drv_GetTypeName(c.type));
    EXPECT_EQ(got.type, c.type);
    EXPECT_EQ(got.elem_size, c.bytes);
    EXPECT_EQ(got.offset, offset);
    offset += c.bytes;
  }
}

// Each case runs on a fresh builder. Every refusal must give both an empty Build result and an
// error message.
TEST(ClassDescriptorBuilder, RefusesSizesAndShapesThatCannotBeStored) {
  using Step = void (*)(ClassDescriptorBuilder&);
  const struct {
    Step step;
    const char* why;
  } kCases[] = {
      {[](ClassDescriptorBuilder& b) { b.Field("S", kTypeShort, 3); },
       "size other than the fixed size"},
      {[](ClassDescriptorBuilder& b) { b.Field("D", kTypePackedDecimal, 0); },
       "decimal without digits"},
      {[](ClassDescriptorBuilder& b) { b.Field("D", kTypePackedDecimal, 32); },
       "decimal of 32 digits"},
      {[](ClassDescriptorBuilder& b) { b.Decimal("D", 4, 5); },
       "more decimals than digits"},
      {[](ClassDescriptorBuilder& b) { b.Field("L", kTypeLString, 1); },
       "length-prefixed string without room for a character"},
      {[](ClassDescriptorBuilder& b) { b.Field("L", kTypeLString, 257); },
       "length-prefixed string longer than its length byte can say"},
      {[](ClassDescriptorBuilder& b) { b.Field("S", kTypeString, 0); },
       "string of size 0"},
      {[](ClassDescriptorBuilder& b) { b.Field("B", kTypeBinary, 0); },
       "opaque field of size 0"},
      {[](ClassDescriptorBuilder& b) { b.Field("G", kTypeGroup, 4); },
       "group declared as a field"},
      {[](ClassDescriptorBuilder& b) { b.Field("A", kTypeLong).Dim(0); }, "dimension 0"},
      {[](ClassDescriptorBuilder& b) {
         b.Field("A", kTypeByte);
         for (int k = 0; k < 22; ++k) b.Dim(1);
       },
       "22 dimensions"},
      {[](ClassDescriptorBuilder& b) { b.Label("orphan"); }, "modifier before any field"},
      {[](ClassDescriptorBuilder& b) { b.EndGroup(); }, "EndGroup without a group"},
      {[](ClassDescriptorBuilder& b) { b.BeginGroup("OPEN"); }, "group never ended"},
      {[](ClassDescriptorBuilder& b) {
         b.Field("A", kTypeLong).BeginGroup("G").Field("X", kTypeByte).At(2);
       },
       "member placed before its group"},
      {[](ClassDescriptorBuilder& b) {
         b.Field("A", kTypeLong).TypeText(std::string(100, 'x'));
       },
       "type text of 100 characters"},
      {[](ClassDescriptorBuilder& b) { b.Field("A", kTypeLong).RecordSize(3); },
       "record size below its fields"},
      {[](ClassDescriptorBuilder& b) {
         // 0x10000 times 0x10000 elements of 8 bytes is 2^35 bytes, which a 32-bit record size
         // cannot hold.
         b.Field("A", kTypeReal8).Dims({0x10000, 0x10000});
       },
       "record beyond 4 GiB"},
  };
  for (const auto& c : kCases) {
    ClassDescriptorBuilder b;
    c.step(b);
    EXPECT_TRUE(b.Build().empty()) << c.why;
    EXPECT_FALSE(b.Error().empty()) << c.why;
  }
}

// Each LINES element is QTY 2 plus CODE 3, 5 bytes, and 3 elements end at 19, where AFTER goes.
// VIEW moved to 4 places V1 at 4 and V2 at 6 without advancing the running offset, so LAST follows
// AFTER at 20 and the record is 21 bytes.
TEST(ClassDescriptorBuilder, GroupArraysAndMovedGroupsCarryTheirMembers) {
  ClassDescriptorBuilder b;
  b.Field("HEAD", kTypeLong);
  b.BeginGroup("LINES").Dim(3);
  b.Field("QTY", kTypeShort);
  b.Field("CODE", kTypeString, 3);
  b.EndGroup();
  b.Field("AFTER", kTypeByte);  // after 3 x 5 bytes
  b.BeginGroup("VIEW");
  b.Field("V1", kTypeShort);
  b.Field("V2", kTypeShort);
  b.EndGroup().At(4);  // moved with its members
  b.Field("LAST", kTypeByte);
  std::vector<uint8_t> bytes = b.Build();
  ASSERT_FALSE(bytes.empty()) << b.Error();
  ClassDesc reader(bytes.data(), /*flags=*/0);
  ASSERT_EQ(reader.NFields(), 9);
  const uint32_t kOffsets[] = {0, 4, 4, 6, 19, 4, 4, 6, 20};
  for (int i = 1; i <= 9; ++i) {
    EXPECT_EQ(ReadFieldDesc(reader.FieldDesc(i)).offset, kOffsets[i - 1])
        << "field " << i;
  }
  EXPECT_EQ(ReadFieldDesc(reader.FieldDesc(2)).elem_size, 5u);
  EXPECT_EQ(ReadFieldDesc(reader.FieldDesc(6)).elem_size, 4u);
  EXPECT_EQ(ReadFieldDesc(reader.FieldDesc(0)).elem_size, 21u);
}

// Nesting 101 groups puts LEAF at index 102, level 102. G0 counts 100 inner groups plus LEAF, 101
// in all. The empty group takes no bytes, so it and NEXT both sit at offset 1 after LEAF.
TEST(ClassDescriptorBuilder, NestsGroupsDeeplyAndKeepsEmptyGroups) {
  ClassDescriptorBuilder b;
  for (int k = 0; k < 101; ++k) b.BeginGroup("G" + std::to_string(k));
  b.Field("LEAF", kTypeByte);
  for (int k = 0; k < 101; ++k) b.EndGroup();
  b.BeginGroup("EMPTY").EndGroup();
  b.Field("NEXT", kTypeByte);
  std::vector<uint8_t> bytes = b.Build();
  ASSERT_FALSE(bytes.empty()) << b.Error();
  ClassDesc reader(bytes.data(), /*flags=*/0);
  ASSERT_EQ(reader.NFields(), 104);
  EXPECT_EQ(ReadFieldDesc(reader.FieldDesc(1)).group_count, 101u);
  EXPECT_EQ(ReadFieldDesc(reader.FieldDesc(102)).level, 102);
  FieldDescValues empty = ReadFieldDesc(reader.FieldDesc(103));
  EXPECT_EQ(empty.elem_size, 0u);
  EXPECT_EQ(empty.group_count, 0u);
  EXPECT_EQ(empty.offset, 1u);
  EXPECT_EQ(ReadFieldDesc(reader.FieldDesc(104)).offset, 1u);
}

// The record entry's type and size are overridden: 10 bytes although the fields need only 4.
TEST(ClassDescriptorBuilder, RecordTypeAndSizeCanBeSet) {
  ClassDescriptorBuilder b;
  b.Field("A", kTypeLong).RecordType(kTypeLong).RecordSize(10);
  std::vector<uint8_t> bytes = b.Build();
  ASSERT_FALSE(bytes.empty()) << b.Error();
  ClassDesc reader(bytes.data(), /*flags=*/0);
  EXPECT_EQ(ReadFieldDesc(reader.FieldDesc(0)).type, kTypeLong);
  EXPECT_EQ(ReadFieldDesc(reader.FieldDesc(0)).elem_size, 10u);
}

// With the first allocation failing, FIELDNAME returns null. Afterwards the name and label hold
// one block each until the caller frees them.
TEST(ClassDescriptorReader, NamesComeFromTheHostAllocator) {
  ClassDescriptorBuilder b;
  b.Field("ID", kTypeLong).Label("Identity");
  std::vector<uint8_t> bytes = b.Build();
  ClassDesc reader(bytes.data(), /*flags=*/0);
  int64_t outstanding = OutstandingBlocks();
  FailAllocation(1, /*persist=*/false);
  EXPECT_EQ(reader.FIELDNAME(1), nullptr);
  ClearAllocationFault();
  char* name = reader.FIELDNAME(1);
  char* label = reader.FIELDLABEL(1);
  EXPECT_EQ(OutstandingBlocks(), outstanding + 2);
  EXPECT_STREQ(name, "ID");
  EXPECT_STREQ(label, "Identity");
  Qor$Free(name);
  Qor$Free(label);
  EXPECT_EQ(OutstandingBlocks(), outstanding);
}

// Codes 1 to 24 each have a real name and a size rule of their own code. Group has its own name,
// while 0, 25 and -1 get the generic one, and 25 has no size rule.
TEST(TypeNames, EveryCodeHasANameAndUnknownCodesAGenericOne) {
  for (int type = 1; type <= 24; ++type) {
    const char* name = drv_GetTypeName(type);
    ASSERT_NE(name, nullptr);
    EXPECT_STRNE(name, "TYPE?") << type;
    EXPECT_EQ(FindTypeSizeRule(type)->type, type);
  }
  EXPECT_STREQ(drv_GetTypeName(kTypeGroup), "GROUP");
  EXPECT_STREQ(drv_GetTypeName(0), "TYPE?");
  EXPECT_STREQ(drv_GetTypeName(25), "TYPE?");
  EXPECT_STREQ(drv_GetTypeName(-1), "TYPE?");
  EXPECT_EQ(FindTypeSizeRule(25), nullptr);
}

}  // namespace

}  // namespace q9dos
