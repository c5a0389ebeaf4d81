#include "host/shared_offsets.h"

#include <gtest/gtest.h>

namespace q9dos {

// On 32-bit targets host/shared_offsets.h already pins every size and offset at
// compile time; this checks that the records stay packed at any width.
TEST(SharedLayout, RecordsArePacked) {
  constexpr size_t p = sizeof(void*);
  EXPECT_EQ(sizeof(Drv_FCB), 146 + 15 * (p - 4));
  EXPECT_EQ(sizeof(FieldInfo), 49 + 4 * (p - 4));
  EXPECT_EQ(sizeof(Drv_KCB), 33 + 3 * (p - 4));
  EXPECT_EQ(sizeof(MemoEntry), 24 + 3 * (p - 4));
  EXPECT_EQ(sizeof(DrvReg), 176 + 2 * (p - 4));
}

}  // namespace q9dos
