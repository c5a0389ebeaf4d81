// The field table that creating a control block builds from the record's
// class descriptor: sizes, the overlay rule, group nesting, refused types.
// Tables are built through DOS, as a program's first call builds them; a
// refused build drops the block at the end of that call, so a test that
// looks at the partly built table builds it once more directly.
#include "driver/fcb/field_table.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "driver/fcb/control_block.h"
#include "host/driver_services.h"
#include "host/host_errors.h"
#include "host/opcodes.h"
#include "runtime/records/class_descriptor_builder.h"
#include "runtime/testing/allocation_faults.h"
#include "tests/support/decl_fixture.h"

namespace q9dos {

namespace {

// type, offset, elements, size, over, overlaid of one entry.
using Shape = std::tuple<int, uint32_t, uint32_t, uint32_t, int32_t, int32_t>;

Shape ShapeOf(const FieldInfo& f) {
  // Packed fields are read by value before the tuple binds them.
  return Shape{int{f.type},      uint32_t{f.offset}, uint32_t{f.elements},
               uint32_t{f.size}, int32_t{f.over},    int32_t{f.overlaid}};
}

std::string Text(const char* text) { return text ? text : "<null>"; }

// Builds `file`'s control block with a call through DOS and returns the
// error of the build. When it failed, the block is built again directly and
// kept, so that the partly built table can be looked at.
int BuildThroughDos(DeclFixture& file) {
  Qor$clearerror();
  file.Call(OP_NOOP_92);
  const int error = DeclFixture::Error();
  if (error != 0) {
    EXPECT_EQ(file.fcb(), nullptr) << "a refused block is dropped";
    EXPECT_EQ(CreateFcb(&file.decl()), error) << "the same refusal directly";
  }
  return error;
}

class FieldTableTest : public ::testing::Test {
 protected:
  void SetUp() override { DeclFixture::ResetHost(); }
  void TearDown() override {
    ClearAllocationFault();
    DeclFixture::ResetHost();
  }

  // Creates the control block over the builder's descriptor; the block stays
  // whatever the outcome, so partly built tables can be looked at.
  int Create(ClassDescriptorBuilder& b) {
    desc_ = b.Build();
    EXPECT_FALSE(desc_.empty()) << b.Error();
    file_.decl().class_desc = desc_.data();
    file_.SetRecordLength(4096);
    return BuildThroughDos(file_);
  }

  const FieldInfo& Entry(uint32_t number) { return file_.fcb()->fields[number - 1]; }
  std::vector<Shape> Shapes() {
    std::vector<Shape> shapes;
    for (uint32_t n = 1; n <= file_.fcb()->field_count; ++n) {
      shapes.push_back(ShapeOf(Entry(n)));
    }
    return shapes;
  }

  DeclFixture file_;
  std::vector<uint8_t> desc_;
};

TEST_F(FieldTableTest, FlatRecordCopiesEveryFieldWithItsTypePart) {
  ClassDescriptorBuilder b;
  b.Field("ID", kTypeLong).Label("Number").DescText("the key");
  b.Field("NAME", kTypeString, 20).TypeText("@s20");
  b.Decimal("AMOUNT", /*digits=*/9, /*decimals=*/2).Dims({3, 2});
  b.Field("CODE", kTypeUnpackedDecimal, 4).Param(1);
  b.Field("NOTE", kTypeLString, 11).Dim(2);
  ASSERT_EQ(Create(b), 0);

  ASSERT_EQ(Field(file_.fcb()->field_count), 5u);
  EXPECT_EQ(Shapes(), (std::vector<Shape>{
                          {kTypeLong, 0, 1, 4, 0, 0},
                          {kTypeString, 4, 1, 20, 0, 0},
                          {kTypePackedDecimal, 24, 6, 30, 0, 0},
                          {kTypeUnpackedDecimal, 54, 1, 4, 0, 0},
                          {kTypeLString, 58, 2, 22, 0, 0},
                      }));
  for (uint32_t n = 1; n <= 5; ++n) {
    EXPECT_EQ(Field(Entry(n).field_index), static_cast<int32_t>(n - 1));
    EXPECT_EQ(Field(Entry(n).group_count), 0);
  }
  EXPECT_EQ(Text(Entry(1).name), "ID");
  EXPECT_EQ(Text(Entry(1).label), "Number");
  EXPECT_EQ(Text(Entry(1).desc_text), "the key");
  EXPECT_EQ(Text(Entry(2).label), "");
  EXPECT_EQ(Field(Entry(2).part.string.str_len), 20u);
  EXPECT_EQ(Text(Entry(2).part.string.type_text), "@s20");
  EXPECT_EQ(Field(Entry(3).part.numeric.type_param), 2);
  EXPECT_EQ(Field(Entry(3).part.numeric.elem_size), 5);
  EXPECT_EQ(Field(Entry(4).part.numeric.type_param), 1);
  EXPECT_EQ(Field(Entry(4).part.numeric.elem_size), 4);
  EXPECT_EQ(Field(Entry(5).part.string.str_len), 11u);
  EXPECT_EQ(Text(Entry(5).part.string.type_text), "");
}

TEST_F(FieldTableTest, OverlaysNameTheFirstFieldAtTheirOffset) {
  ClassDescriptorBuilder b;
  b.Field("A", kTypeLong);         // 1 at 0
  b.BeginGroup("G");               // 2 at 4
  b.Field("G1", kTypeLong);        // 3 at 4, one level deeper
  b.Field("G2", kTypeString, 10);  // 4 at 8
  b.EndGroup();
  b.Field("OVER_G1", kTypeLong).At(4);  // 5 over the group's start
  b.Field("MIDDLE", kTypeShort).At(2);  // 6 inside A
  b.Field("OVER_A", kTypeShort).At(0);  // 7 over the first field
  b.BeginGroup("OG").At(0);             // 8 an overlaying group
  b.Field("OG1", kTypeLong);            // 9 inherits over
  b.Field("OG2", kTypeLong);            // 10
  b.EndGroup();
  b.Field("AFTER", kTypeLong);  // 11 back in free storage
  ASSERT_EQ(Create(b), 0);

  // Only a field at or before the previous one's offset, at its level or a
  // shallower one, is an overlay.
  EXPECT_EQ(Shapes(), (std::vector<Shape>{
                          {kTypeLong, 0, 1, 4, 0, 0},
                          {kTypeGroup, 4, 1, 14, 0, 0},
                          {kTypeLong, 4, 1, 4, 0, 0},
                          {kTypeString, 8, 1, 10, 0, 0},
                          {kTypeLong, 4, 1, 4, 1, 2},
                          {kTypeShort, 2, 1, 2, 1, 6},
                          {kTypeShort, 0, 1, 2, 1, 1},
                          {kTypeGroup, 0, 1, 8, 1, 1},
                          {kTypeLong, 0, 1, 4, 1, 0},
                          {kTypeLong, 4, 1, 4, 1, 0},
                          {kTypeLong, 18, 1, 4, 0, 0},
                      }));
  EXPECT_EQ(Field(Entry(2).group_count), 2);
  EXPECT_EQ(Field(Entry(8).group_count), 2);
}

TEST_F(FieldTableTest, EmptyGroupStaysOpenAndTheNextFieldOverlaysIt) {
  ClassDescriptorBuilder b;
  b.Field("A", kTypeLong);
  b.BeginGroup("EMPTY");
  b.EndGroup();
  b.Field("B", kTypeLong);
  ASSERT_EQ(Create(b), 0);

  EXPECT_EQ(Shapes(), (std::vector<Shape>{
                          {kTypeLong, 0, 1, 4, 0, 0},
                          {kTypeGroup, 4, 1, 0, 0, 0},
                          {kTypeLong, 4, 1, 4, 1, 2},
                      }));
}

TEST_F(FieldTableTest, GroupsNestAtMostOneHundredDeep) {
  const struct {
    int groups;
    bool nested;
    int error;
  } kCases[] = {
      {100, true, 0},
      {101, true, kErrBadGroupNesting},
      {100, false, 0},  // empty groups side by side are never popped
      {101, false, kErrBadGroupNesting},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::to_string(c.groups) + (c.nested ? " nested" : " empty"));
    DeclFixture file;
    ClassDescriptorBuilder b;
    for (int g = 0; g < c.groups; ++g) {
      b.BeginGroup("G" + std::to_string(g));
      if (!c.nested) b.EndGroup();
    }
    b.Field("LEAF", kTypeLong);
    if (c.nested) {
      for (int g = 0; g < c.groups; ++g) b.EndGroup();
    }
    b.Field("LAST", kTypeByte);
    std::vector<uint8_t> desc = b.Build();
    ASSERT_FALSE(desc.empty()) << b.Error();
    file.decl().class_desc = desc.data();

    ASSERT_EQ(BuildThroughDos(file), c.error);

    const Drv_FCB* fcb = file.fcb();
    ASSERT_EQ(Field(fcb->field_count), static_cast<uint32_t>(c.groups + 2));
    if (c.error == 0) {
      EXPECT_EQ(Field(fcb->fields[c.groups + 1].type), kTypeByte);
    } else {
      // The 101st group is complete; nothing after it was built.
      EXPECT_EQ(Text(fcb->fields[100].name), "G100");
      EXPECT_EQ(Field(fcb->fields[100].type), kTypeGroup);
      EXPECT_EQ(Field(fcb->fields[101].type), 0);
      EXPECT_EQ(Field(fcb->fields[101].name), nullptr);
    }
  }
}

TEST_F(FieldTableTest, RecordWithoutFieldsHasAnEmptyTable) {
  ClassDescriptorBuilder b;
  ASSERT_EQ(Create(b), 0);
  EXPECT_EQ(Field(file_.fcb()->field_count), 0u);
}

TEST_F(FieldTableTest, RecordThatIsNotAGroupIsRefused) {
  ClassDescriptorBuilder b;
  b.RecordType(kTypeString).Field("A", kTypeLong);
  EXPECT_EQ(Create(b), kErrBadGroupNesting);
  EXPECT_EQ(Field(file_.fcb()->field_count), 1u);
  EXPECT_EQ(Field(Entry(1).name), nullptr) << "no entry was built";
}

TEST_F(FieldTableTest, MalformedDescriptorIsRefusedThroughDos) {
  std::vector<uint8_t> garbage(64, 0xEE);
  file_.decl().class_desc = garbage.data();
  file_.Call(OP_NOOP_92);
  EXPECT_EQ(DeclFixture::Error(), kErrBadGroupNesting);
  EXPECT_EQ(file_.fcb(), nullptr) << "dropped at the end of the call";
}

// Every type code, alone in free storage and placed over another field.
TEST_F(FieldTableTest, OnlyOverlaidStorageHoldsTypesTheDriverDoesNotStore) {
  for (int type = 1; type <= 30; ++type) {
    if (type == kTypeGroup) continue;
    const bool stored =
        type <= 11 || type == 13 || type == 14 || (type >= 18 && type <= 20);
    const TypeSizeRule* rule = FindTypeSizeRule(type);
    const uint32_t size =
        rule == nullptr                  ? 4
        : rule->kind == SizeKind::kFixed ? 0
        : rule->kind == SizeKind::kPackedDigits || rule->kind == SizeKind::kUnpackedDigits
            ? 5
            : 8;
    for (bool overlaid : {false, true}) {
      SCOPED_TRACE("type " + std::to_string(type) + (overlaid ? " overlaid" : " free"));
      DeclFixture file;
      ClassDescriptorBuilder b;
      b.Field("BASE", kTypeReal8);
      b.Field("F", type, size);
      if (overlaid) b.At(0);
      b.Field("NEXT", kTypeLong);
      std::vector<uint8_t> desc = b.Build();
      ASSERT_FALSE(desc.empty()) << b.Error();
      file.decl().class_desc = desc.data();

      const int error = BuildThroughDos(file);

      EXPECT_EQ(error, stored || overlaid ? 0 : kErrFieldType);
      const FieldInfo& f = file.fcb()->fields[1];
      EXPECT_EQ(Field(f.type), type);
      EXPECT_EQ(Field(f.over), overlaid ? 1 : 0);
      EXPECT_EQ(Text(f.desc_text), "") << "the failing entry is complete";
      EXPECT_EQ(Field(file.fcb()->fields[2].type), error == 0 ? kTypeLong : 0);
    }
  }
}

// Each allocation in turn fails: the build ends cleanly, with 8 for the
// table itself, and nothing leaks.
TEST_F(FieldTableTest, AllocationFailuresLeaveNothingBehind) {
  ClassDescriptorBuilder b;
  b.Field("ID", kTypeLong);
  b.Field("NAME", kTypeString, 20).TypeText("@s20");
  b.BeginGroup("G").Field("X", kTypeByte).EndGroup();
  desc_ = b.Build();
  file_.decl().class_desc = desc_.data();
  const int64_t before = OutstandingBlocks();
  for (uint64_t n = 1;; ++n) {
    SCOPED_TRACE("allocation " + std::to_string(n));
    const uint64_t fired = AllocationFaultsFired();
    FailAllocation(n, /*persist=*/false);
    const int error = CreateFcb(&file_.decl());
    const bool faulted = AllocationFaultsFired() != fired;
    ClearAllocationFault();
    EXPECT_TRUE(error == 0 || error == kErrNotEnoughMemory ||
                error == kErrBadGroupNesting)
        << error;
    DestroyFcb(&file_.decl());
    EXPECT_EQ(OutstandingBlocks(), before);
    if (!faulted) break;
  }
}

}  // namespace

}  // namespace q9dos
