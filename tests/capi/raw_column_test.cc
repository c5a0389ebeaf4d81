// A bytes(n) column through the C library: a BYTES column, whose text is
// hex even where its bytes are printable, per field and in a batch.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/capi/capi_fixture.h"

namespace q9dos {

namespace {

using RawColumnTest = CapiTest;

TEST_F(RawColumnTest, IsABytesColumnShownAsHex) {
  const q9dos::Layout layout = q9dos::Layout::Parse("KEY bytes(4)\nNAME string(4)\n");
  const q9dos_column_info key = layout.Column(0);
  EXPECT_EQ(key.kind, Q9DOS_KIND_BYTES);
  EXPECT_STREQ(key.type, "BYTES(4)");
  EXPECT_EQ(key.size, 4u);
  EXPECT_EQ(layout.Column(1).kind, Q9DOS_KIND_TEXT);

  WriteFileBytes(Scratch("raw.dat"), "abcdWXYZ\x01\x02\x03\x04Tom ");
  q9dos::File file(Scratch("raw.dat"), layout);
  ASSERT_TRUE(file.Next());
  EXPECT_EQ(file.Text(0), "hex:61626364");
  EXPECT_EQ(layout.Bytes(file.record(), 0), (std::vector<uint8_t>{'a', 'b', 'c', 'd'}));

  file.Rewind();
  std::vector<uint64_t> offsets(3), name_offsets(3);
  std::vector<char> text(64), names(64);
  q9dos_column_batch batch[2] = {
      {0, Q9DOS_KIND_TEXT, offsets.data(), text.data(), text.size(), 0, nullptr},
      {1, Q9DOS_KIND_TEXT, name_offsets.data(), names.data(), names.size(), 0, nullptr}};
  size_t read = 0;
  ASSERT_EQ(q9dos_read_batch(file.handle(), batch, 2, 2, &read), 0);
  ASSERT_EQ(read, 2u);
  EXPECT_EQ(std::string(text.data(), batch[0].bytes_used), "hex:61626364hex:01020304");
  EXPECT_EQ(std::string(names.data(), batch[1].bytes_used), "WXYZTom");
}

}  // namespace

}  // namespace q9dos
