// Field descriptors that a well-formed class descriptor never holds, fed to
// the walk directly: dimensions of 0 and levels that fall below the groups
// that are open.
#include "driver/fcb/field_walk.h"

#include <gtest/gtest.h>

#include <array>
#include <thread>

#include "host/driver_services.h"
#include "host/host_errors.h"
#include "tests/support/decl_fixture.h"

namespace q9dos {

namespace {

using Desc = std::array<uint8_t, kFieldDescBytes>;

// Stores the value low byte first, so 3 becomes 03 00 00 00.
void StoreU32(uint8_t* at, uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

// All other bytes stay zero, so the descriptor has no dimensions and no text.
Desc Descriptor(uint8_t type, uint8_t level, uint32_t offset, uint32_t elem_size) {
  Desc d{};
  d[kDescTypeAt] = type;
  d[kDescLevelAt] = level;
  StoreU32(&d[kDescOffsetAt], offset);
  StoreU32(&d[kDescElemSizeAt], elem_size);
  return d;
}

class FieldWalkTest : public ::testing::Test {
 protected:
  // Frees the text each added entry got; type_text is freed only for types 18 to 20, whose part
  // holds string data.
  void TearDown() override {
    for (FieldInfo& f : table_) {
      Qor$Free(f.desc_text);
      if (f.type >= 18 && f.type <= 20) Qor$Free(f.part.string.type_text);
    }
  }
  int Add(uint32_t number, const Desc& d) {
    return AddFieldEntry(&walk_, table_.data(), number, d.data());
  }
  FieldWalk walk_;
  std::array<FieldInfo, 8> table_{};
};

TEST_F(FieldWalkTest, DimensionOfZeroGivesNoElementsAndNoElementSize) {
  StartFieldWalk(&walk_);
  // Type 10 checks the numeric part and type 18 the string part.
  for (uint8_t type : {uint8_t{10}, uint8_t{18}}) {
    SCOPED_TRACE(static_cast<int>(type));
    Desc d = Descriptor(type, 1, 0, 7);
    d[kDescDimCountAt] = 2;
    StoreU32(&d[kDescDimsAt], 3);
    // Dimensions 3 and 0 multiply to no elements, so the size becomes 0 despite an element size of
    // 7.
    StoreU32(&d[kDescDimsAt + 4], 0);
    // Restarted for each type so the second descriptor is not walked after the first.
    StartFieldWalk(&walk_);
    ASSERT_EQ(Add(1, d), 0);
    const FieldInfo& f = table_[0];
    EXPECT_EQ(Field(f.elements), 0u);
    EXPECT_EQ(Field(f.size), 0u);
    if (type == 10) {
      EXPECT_EQ(Field(f.part.numeric.elem_size), 0);
    } else {
      EXPECT_EQ(Field(f.part.string.str_len), 0u);
      Qor$Free(table_[0].part.string.type_text);
    }
    Qor$Free(table_[0].desc_text);
    // Cleared so that TearDown does not free the same text again.
    table_[0] = FieldInfo{};
  }
}

TEST_F(FieldWalkTest, LevelBelowTheOpenGroupsEndsTheBuildWith75) {
  StartFieldWalk(&walk_);
  ASSERT_EQ(Add(1, Descriptor(kTypeGroup, 1, 0, 8)), 0);
  // Level 5 lies inside the level-1 group, so the one open group stays open.
  ASSERT_EQ(Add(2, Descriptor(6, 5, 0, 4)), 0);  // deeper than any group
  EXPECT_EQ(GroupDepth(), 1u);

  // Level 1 closes the group it would belong to, which the walk refuses with kErrBadGroupNesting.
  EXPECT_EQ(Add(3, Descriptor(6, 1, 4, 4)), kErrBadGroupNesting);
  EXPECT_EQ(GroupDepth(), 0u) << "popped down to the bottom, not beyond";
  EXPECT_EQ(Field(table_[2].field_index), 2) << "the entry is still filled";
}

TEST_F(FieldWalkTest, EachThreadHasItsOwnGroupStack) {
  StartFieldWalk(&walk_);
  ASSERT_EQ(Add(1, Descriptor(kTypeGroup, 1, 0, 8)), 0);
  uint32_t other_depth = 99;
  // The other thread sees depth 0 while this one sees 1, so the group stack is per thread.
  std::thread([&] { other_depth = GroupDepth(); }).join();
  EXPECT_EQ(other_depth, 0u);
  EXPECT_EQ(GroupDepth(), 1u);
}

}  // namespace

}  // namespace q9dos
