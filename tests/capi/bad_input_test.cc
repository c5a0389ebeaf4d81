// What the C API refuses, with which error, and that a refusal changes
// nothing: damaged layouts, short files, values that do not fit, null
// handles, small buffers, columns out of range, writes to read-only opens.
#include <cstring>
#include <functional>
#include <vector>

#include "tests/capi/capi_fixture.h"

namespace q9dos {

namespace {

using BadInputTest = CapiTest;

// Runs a call that must fail with `number`; the thread's last error must
// say so in its sentence.
void ExpectRefused(int number, int result, const char* call) {
  // Both the returned number and the thread's last error must be `number`, and the sentence must
  // name it as "error N (".
  SCOPED_TRACE(call);
  EXPECT_EQ(result, number);
  EXPECT_EQ(q9dos_last_error_number(), number);
  const std::string sentence = q9dos_last_error();
  EXPECT_NE(sentence.find("error " + std::to_string(number) + " ("), std::string::npos)
      << sentence;
}

TEST_F(BadInputTest, DamagedLayoutIsRefusedWithItsLine) {
  const std::string text = "ID long\nNAME strin(20)\n";
  // The output starts out non-null, pointing at itself, so the check below shows that the failed
  // parse stored null.
  q9dos_layout* layout = reinterpret_cast<q9dos_layout*>(&layout);
  // "strin(20)" on the second line is refused with 13, and the message points at "layout:2".
  ExpectRefused(13, q9dos_layout_parse(text.data(), text.size(), &layout), "parse");
  EXPECT_EQ(layout, nullptr);
  EXPECT_NE(std::string(q9dos_last_error()).find("layout:2"), std::string::npos);
  // A missing layout file gives the file-not-found number 2.
  ExpectRefused(2, q9dos_layout_load(Scratch("missing.layout").c_str(), &layout), "load");
  try {
    // The C++ Parse throws q9dos::Error carrying the same number instead of returning it.
    q9dos::Layout::Parse("group G\nX byte\n");
    FAIL() << "an unclosed group parsed";
  } catch (const q9dos::Error& error) {
    EXPECT_EQ(error.number(), 13);
  }
}

TEST_F(BadInputTest, FileShorterThanOneRecordOpensAndHasNoRecords) {
  // 100 bytes are fewer than one record, so the file opens with a count of 0 and every walk and
  // Get finds nothing.
  WriteFileBytes(Scratch("short.dat"), std::string(100, 'x'));
  q9dos::Layout layout = q9dos::Layout::Load(CustomersLayout());
  q9dos::File file(Scratch("short.dat"), layout);
  EXPECT_EQ(file.Records(), 0u);
  EXPECT_FALSE(file.Next());
  EXPECT_FALSE(file.Previous());
  EXPECT_FALSE(file.Get(1));
}

TEST_F(BadInputTest, ShortLastRecordEndsWalksAndRefusesAppends) {
  // Two whole records of 150 bytes plus a 10-byte piece of the third.
  const std::string bytes = FileBytes(Customers()).substr(0, 2 * 150 + 10);
  WriteFileBytes(Scratch("tail.dat"), bytes);
  q9dos::Layout layout = q9dos::Layout::Load(CustomersLayout());
  q9dos::OpenOptions shared;
  // 0x42 rather than the read-only default 0x40 (see
  // WriteThroughAReadOnlyOpenIsRefusedAndTheFileKept), so the Append refusal below comes with 13
  // for the short record, not 5.
  shared.mode = 0x42;
  q9dos::File file(Scratch("tail.dat"), layout, shared);
  int forward = 0, backward = 0;
  while (file.Next()) ++forward;
  file.SeekEnd();
  while (file.Previous()) ++backward;
  // Both walks stop after the two whole records; the 10-byte tail is never served.
  EXPECT_EQ(forward, 2);
  EXPECT_EQ(backward, 2);
  // Positions count bytes from 1, so 2 * 150 + 1 is where the short third record starts.
  EXPECT_FALSE(file.Get(2 * 150 + 1));
  try {
    file.Append();
    FAIL() << "appended after a short record";
  } catch (const q9dos::Error& error) {
    EXPECT_EQ(error.number(), 13);
  }
  file.Close();
  // Neither the refused Append nor Close changed a byte of the file.
  EXPECT_EQ(FileBytes(Scratch("tail.dat")), bytes);
}

TEST_F(BadInputTest, ValueThatDoesNotFitLeavesTheRecordUnchanged) {
  q9dos::Layout layout = q9dos::Layout::Load(CustomersLayout());
  // The raw handle for the C setters, which take the record buffer of the C++ file.
  const q9dos_layout* l = layout.handle();
  q9dos::File file(Customers(), layout);
  ASSERT_TRUE(file.Next());
  uint8_t* record = file.record();
  auto column = [&](const char* name) { return layout.Find(name); };
  struct Case {
    const char* what;
    int number;
    std::function<int()> set;
  };
  // Values out of a column's range give 13; a value of the wrong kind for the column gives 87.
  const Case cases[] = {
      {"ushort above 65535", 13,
       [&] { return q9dos_set_int64(l, record, column("ORDERS"), 65536); }},
      {"byte below 0", 13,
       [&] { return q9dos_set_int64(l, record, column("STATUS"), -1); }},
      {"ulong above 2^32", 13,
       [&] { return q9dos_set_int64(l, record, column("ID"), 1LL << 32); }},
      {"9 digits of 10", 13,
       [&] { return q9dos_set_int64(l, record, column("CREDIT_LIMIT"), 1000000000); }},
      {"decimal of 12 digits", 13,
       [&] {
         return q9dos_set_decimal(l, record, column("BALANCE"), "123456789012", 0);
       }},
      {"scale above places", 13,
       [&] { return q9dos_set_decimal(l, record, column("BALANCE"), "1005", 3); }},
      {"digits with a point", 13,
       [&] { return q9dos_set_decimal(l, record, column("BALANCE"), "10.5", 1); }},
      {"double with 3 places", 13,
       [&] { return q9dos_set_double(l, record, column("BALANCE"), 1.005); }},
      {"double beyond a real4", 13,
       [&] { return q9dos_set_double(l, record, column("DISCOUNT"), 1e300); }},
      {"fraction into an integer", 13,
       [&] { return q9dos_set_double(l, record, column("ORDERS"), 2.5); }},
      {"text longer than its string", 13,
       [&] {
         return q9dos_set_text(l, record, column("NAME.FIRST"), "Maximiliana-Theresa");
       }},
      {"text into a packed field", 13,
       [&] { return q9dos_set_text(l, record, column("BALANCE"), "12,50"); }},
      {"integer into a string", 87,
       [&] { return q9dos_set_int64(l, record, column("NAME.FIRST"), 1); }},
      {"integer into a decimal with places", 87,
       [&] { return q9dos_set_int64(l, record, column("BALANCE"), 1); }},
  };
  // A byte copy of the record taken before any refused setter runs.
  const std::vector<uint8_t> before(record, record + layout.RecordSize());
  for (const Case& c : cases) {
    ExpectRefused(c.number, c.set(), c.what);
    // Every refusal leaves the record byte for byte as it was.
    EXPECT_EQ(std::vector<uint8_t>(record, record + layout.RecordSize()), before)
        << c.what;
  }
}

TEST_F(BadInputTest, NullHandlesAndPointersAreRefused) {
  q9dos::Layout layout = q9dos::Layout::Load(CustomersLayout());
  const q9dos_layout* l = layout.handle();
  std::vector<uint8_t> record(layout.RecordSize());
  int64_t value;
  q9dos_layout* no_layout;
  q9dos_file* no_file;
  size_t column;
  struct Case {
    const char* what;
    int result;
  };
  // Each call runs while the array is built, before any check, so the results are only compared in
  // the loop below.
  const Case cases[] = {
      {"parse into null", q9dos_layout_parse("X byte", 6, nullptr)},
      {"parse of null text", q9dos_layout_parse(nullptr, 6, &no_layout)},
      {"get of a null layout", q9dos_get_int64(nullptr, record.data(), 0, &value)},
      {"get of a null record", q9dos_get_int64(l, nullptr, 0, &value)},
      {"get into null", q9dos_get_int64(l, record.data(), 0, nullptr)},
      {"text into null", q9dos_get_text(l, record.data(), 1, nullptr, 8, nullptr)},
      {"set of null text", q9dos_set_text(l, record.data(), 1, nullptr)},
      {"find of null name", q9dos_layout_find_column(l, nullptr, &column)},
      {"open without a path", q9dos_open(nullptr, l, nullptr, &no_file)},
      {"open without a layout",
       q9dos_open(Customers().c_str(), nullptr, nullptr, &no_file)},
      {"next of null", q9dos_next(nullptr)},
      {"put of null", q9dos_put(nullptr, 1)},
      {"batch of null", q9dos_read_batch(nullptr, nullptr, 0, 1, nullptr)},
      {"clear of null", q9dos_clear_record(l, nullptr)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.result, 87);
  }
  // The sentence for a null argument must also say "null".
  ExpectRefused(87, q9dos_size(nullptr, nullptr, nullptr), "size of null");
  EXPECT_NE(std::string(q9dos_last_error()).find("null"), std::string::npos);
  EXPECT_EQ(q9dos_record(nullptr), nullptr);
  // Closing a null file is not refused and returns 0.
  EXPECT_EQ(q9dos_close(nullptr), 0);
}

TEST_F(BadInputTest, SmallBuffersFailWith122AndSayTheLength) {
  q9dos::Layout layout = q9dos::Layout::Load(CustomersLayout());
  const q9dos_layout* l = layout.handle();
  q9dos::File file(Customers(), layout);
  ASSERT_TRUE(file.Next());
  char text[16] = "";
  size_t length = 0;
  // "Dubois" needs 7 bytes with its zero.
  ExpectRefused(
      122, q9dos_get_text(l, file.record(), layout.Find("NAME.LAST"), text, 6, &length),
      "text");
  // The required length is reported without the closing zero: 6 for "Dubois".
  EXPECT_EQ(length, 6u);
  EXPECT_EQ(q9dos_get_text(l, file.record(), layout.Find("NAME.LAST"), text, 7, &length),
            0);
  EXPECT_STREQ(text, "Dubois");
  uint8_t bytes[3];
  ExpectRefused(122,
                q9dos_get_bytes(l, file.record(), layout.Find("KEY"), bytes, 3, &length),
                "bytes");
  // KEY needs 4 bytes, which is reported when 3 are offered.
  EXPECT_EQ(length, 4u);
  int32_t scale;
  ExpectRefused(
      122, q9dos_get_decimal(l, file.record(), layout.Find("BALANCE"), text, 6, &scale),
      "decimal");  // "524562" needs 7
}

TEST_F(BadInputTest, ColumnsOutOfRangeAndWrongKindsAreRefused) {
  q9dos::Layout layout = q9dos::Layout::Load(CustomersLayout());
  const q9dos_layout* l = layout.handle();
  std::vector<uint8_t> record(layout.RecordSize());
  // ColumnCount() is one past the last valid index.
  const size_t past = layout.ColumnCount();
  q9dos_column_info info;
  int64_t value;
  double real;
  size_t column;
  ExpectRefused(87, q9dos_layout_column(l, past, &info), "info");
  ExpectRefused(87, q9dos_get_int64(l, record.data(), past, &value), "get");
  // SIZE_MAX is far out of range as well.
  ExpectRefused(87, q9dos_set_text(l, record.data(), SIZE_MAX, "x"), "set");
  ExpectRefused(87, q9dos_layout_find_column(l, "NO_SUCH", &column), "find");
  // A string column cannot be read as a double: wrong kind, 87.
  ExpectRefused(87, q9dos_get_double(l, record.data(), layout.Find("NAME.FIRST"), &real),
                "double of a string");
  try {
    layout.SetEncoding("klingon");
    FAIL() << "an unknown encoding was taken";
  } catch (const q9dos::Error& error) {
    EXPECT_EQ(error.number(), 87);
  }
}

TEST_F(BadInputTest, WriteThroughAReadOnlyOpenIsRefusedAndTheFileKept) {
  const std::string before = FileBytes(Customers());
  q9dos::Layout layout = q9dos::Layout::Load(CustomersLayout());
  {
    q9dos::File file(Customers(), layout);  // the default: 0x40, read-only
    ASSERT_TRUE(file.Next());
    file.SetText("NAME.FIRST", "Changed");
    try {
      // The read-only open refuses the write with 5, access denied.
      file.Put(1);
      FAIL() << "a read-only open wrote";
    } catch (const q9dos::Error& error) {
      EXPECT_EQ(error.number(), 5);
    }
    try {
      file.Append();
      FAIL() << "a read-only open appended";
    } catch (const q9dos::Error& error) {
      EXPECT_EQ(error.number(), 5);
    }
  }
  // The File is closed at the end of the scope above, and the file still has its original bytes.
  EXPECT_EQ(FileBytes(Customers()), before);
}

TEST_F(BadInputTest, MissingFileAndPositionsOutsideTheFile) {
  q9dos::Layout layout = q9dos::Layout::Load(CustomersLayout());
  q9dos_file* file = nullptr;
  ExpectRefused(2,
                q9dos_open(Scratch("none.dat").c_str(), layout.handle(), nullptr, &file),
                "open");
  EXPECT_EQ(file, nullptr);
  // The same 0x42 mode in the C struct, leaving the other three members null or zero.
  q9dos_open_options shared{0x42, nullptr, nullptr, 0};
  ASSERT_EQ(q9dos_open(Customers().c_str(), layout.handle(), &shared, &file), 0);
  // Position 0 is before the first record, since positions start at 1.
  ExpectRefused(87, q9dos_get(file, 0), "get at 0");
  ExpectRefused(87, q9dos_put(file, 0), "put at 0");
  ExpectRefused(87, q9dos_put(file, 2500 * 150 + 2), "put past the end");
  // 2^40 does not fit 32 bits and is refused rather than cut down.
  ExpectRefused(87, q9dos_get(file, uint64_t{1} << 40), "get beyond 32 bits");
  EXPECT_EQ(q9dos_close(file), 0);
}

}  // namespace

}  // namespace q9dos
