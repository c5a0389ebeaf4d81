// The registration record's bytes, as a host reads them from Dos$DrvReg.
#include "driver/frame/registration.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <vector>

#include "host/driver_entry.h"
#include "host/shared_offsets.h"
#include "tests/support/decl_fixture.h"

namespace q9dos {

namespace {

// Pointer size decides how many address bytes are zeroed before comparing, and whether the 32-bit
// size test runs.
constexpr size_t kPointer = sizeof(void*);

// Copies the text without its terminator; the image starts zero-filled, so the byte after the text
// already ends it.
void PutText(std::vector<uint8_t>* image, size_t offset, const char* text) {
  std::memcpy(image->data() + offset, text, std::strlen(text));
}

// Writes the value least significant byte first: 0x00000124 becomes 24 01 00 00.
void PutU32(std::vector<uint8_t>* image, size_t offset, uint32_t value) {
  for (int i = 0; i < 4; ++i) {
    (*image)[offset + i] = static_cast<uint8_t>(value >> (8 * i));
  }
}

// The record as the host expects it, addresses left zero. Offsets are this
// build's; on a 32-bit target host/shared_offsets.h pins them to the host's.
std::vector<uint8_t> ExpectedImage() {
  // Zero-filled, so any byte not set below, padding and both address fields included, is expected
  // to be zero in the record.
  std::vector<uint8_t> image(sizeof(DrvReg), 0);
  PutText(&image, offsetof(DrvReg, driver_name), "DOS");
  PutText(&image, offsetof(DrvReg, library_name), "Q9DOS.DLL");
  PutText(&image, offsetof(DrvReg, copyright), Dos$DrvReg.copyright);
  PutText(&image, offsetof(DrvReg, description), "Dos File Driver 1.0");
  const uint8_t flags[4] = {0x01, 0x00, 0x80, 0x00};
  std::memcpy(image.data() + offsetof(DrvReg, flags), flags, 4);
  const uint8_t table[28] = {0x00, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00,
                             0x00, 0xFE, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0xFF};
  std::memcpy(image.data() + offsetof(DrvReg, byte_table), table, 28);
  PutU32(&image, offsetof(DrvReg, field_info_size), sizeof(FieldInfo));
  PutU32(&image, offsetof(DrvReg, kcb_size), sizeof(Drv_KCB));
  PutU32(&image, offsetof(DrvReg, memo_size), sizeof(MemoEntry));
  PutU32(&image, offsetof(DrvReg, fcb_size), sizeof(Drv_FCB));
  return image;
}

// The entry and lists addresses change from load to load, so they are zeroed here and checked
// separately.
std::vector<uint8_t> ActualImageWithoutAddresses() {
  std::vector<uint8_t> image(sizeof(DrvReg));
  std::memcpy(image.data(), &Dos$DrvReg, sizeof(DrvReg));
  std::memset(image.data() + offsetof(DrvReg, entry), 0, kPointer);
  std::memset(image.data() + offsetof(DrvReg, lists), 0, kPointer);
  return image;
}

TEST(Registration, RecordBytes) {
  EXPECT_EQ(ActualImageWithoutAddresses(), ExpectedImage());
  EXPECT_EQ(Field(Dos$DrvReg.entry), reinterpret_cast<void*>(&DOS));
  const size_t copyright = std::strlen(Dos$DrvReg.copyright);
  EXPECT_GT(copyright, 0u);
  EXPECT_LE(copyright, 40u);
}

// Runs only when pointers are 4 bytes; the 16 bytes at offset 142 are compared as four
// little-endian 32-bit values.
TEST(Registration, SizesOnThe32BitTarget) {
  if (kPointer != 4) GTEST_SKIP() << "64-bit build: sizes are this build's";
  EXPECT_EQ(sizeof(DrvReg), 176u);
  const uint8_t* record = reinterpret_cast<const uint8_t*>(&Dos$DrvReg);
  const uint8_t sizes[16] = {49, 0, 0, 0, 33, 0, 0, 0, 24, 0, 0, 0, 146, 0, 0, 0};
  EXPECT_EQ(std::memcmp(record + 142, sizes, 16), 0);
}

TEST(Registration, ListsOfOperationsAndTypes) {
  const uint8_t kLists[kRegistrationListsSize] = {
      36, 1,  51, 4,  59, 52, 14, 7,  9,  10, 13, 29, 53, 16, 72, 20, 21, 23, 24,
      25, 27, 61, 31, 30, 54, 55, 32, 66, 37, 38, 63, 60, 41, 43, 71, 48, 50, 18,
      1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 13, 14, 18, 19, 20, 22, 24};
  // Pins the array to the 56 bytes compared below, so a shorter literal cannot pass by being
  // padded with zeros.
  static_assert(kRegistrationListsSize == 56);
  ASSERT_NE(Field(Dos$DrvReg.lists), nullptr);
  EXPECT_EQ(std::vector<uint8_t>(Dos$DrvReg.lists, Dos$DrvReg.lists + 56),
            std::vector<uint8_t>(kLists, kLists + 56));
}

}  // namespace

}  // namespace q9dos
