// The batch read against reading each field, over the whole example file,
// with TEXT buffers that fill in the middle of a batch; valid[] and the
// failure for a value that does not decode; and the requests it refuses.
#include <cstring>
#include <type_traits>
#include <vector>

#include "tests/capi/capi_fixture.h"

namespace q9dos {

namespace {

using BatchReadTest = CapiTest;

// One requested column with room for `max_records` values and, for TEXT
// and BYTES, `bytes` bytes.
struct ColumnBuffers {
  ColumnBuffers(size_t column, q9dos_kind kind, size_t max_records, size_t bytes)
      : values(max_records + 1), text(bytes), valid(max_records) {
    batch = {column, kind, values.data(), text.data(), text.size(), 0, valid.data()};
  }
  std::vector<uint64_t> values;  // int64_t, double or offsets
  std::vector<char> text;
  std::vector<uint8_t> valid;
  q9dos_column_batch batch;

  int64_t Integer(size_t i) const { return static_cast<int64_t>(values[i]); }
  double Real(size_t i) const {
    double real;
    std::memcpy(&real, &values[i], sizeof real);
    return real;
  }
  std::string Text(size_t i) const {
    return std::string(text.data() + values[i], values[i + 1] - values[i]);
  }
};

q9dos_column_batch Request(size_t column, q9dos_kind kind, void* values,
                           char* bytes = nullptr, size_t capacity = 0) {
  q9dos_column_batch batch{};
  batch.column = column;
  batch.kind = kind;
  batch.values = values;
  batch.bytes = bytes;
  batch.bytes_capacity = capacity;
  return batch;
}

// The value `i` of a batch column as the per-field reads give it.
void ExpectSameAsFieldRead(const q9dos::Layout& layout, const uint8_t* record,
                           const ColumnBuffers& column, size_t i) {
  const size_t c = column.batch.column;
  SCOPED_TRACE(layout.Column(c).name);
  ASSERT_EQ(column.valid[i], 1);
  switch (column.batch.kind) {
    case Q9DOS_KIND_INTEGER:
      EXPECT_EQ(column.Integer(i), layout.Int64(record, c));
      break;
    case Q9DOS_KIND_REAL:
      EXPECT_EQ(column.Real(i), layout.Double(record, c));
      break;
    case Q9DOS_KIND_DECIMAL:
      EXPECT_EQ(std::to_string(column.Integer(i)), layout.Decimal(record, c).first);
      break;
    case Q9DOS_KIND_TEXT:
      EXPECT_EQ(column.Text(i), layout.Text(record, c));
      break;
    case Q9DOS_KIND_BYTES: {
      const std::vector<uint8_t> bytes = layout.Bytes(record, c);
      EXPECT_EQ(column.Text(i), std::string(bytes.begin(), bytes.end()));
      break;
    }
  }
}

TEST_F(BatchReadTest, EqualsFieldReadsOverTheWholeFile) {
  q9dos::Layout layout = q9dos::Layout::Load(CustomersLayout());
  constexpr size_t kBatch = 300;
  std::vector<ColumnBuffers> columns;
  for (size_t c = 0; c < layout.ColumnCount(); ++c) {
    // 1000 bytes hold fewer than 300 names or streets: those buffers fill
    // in the middle of a batch.
    columns.emplace_back(c, layout.Column(c).kind, kBatch, 1000);
  }
  columns.emplace_back(layout.Find("BALANCE"), Q9DOS_KIND_REAL, kBatch, 0);
  columns.emplace_back(layout.Find("ID"), Q9DOS_KIND_DECIMAL, kBatch, 0);
  columns.emplace_back(layout.Find("CREDIT_LIMIT"), Q9DOS_KIND_INTEGER, kBatch, 0);
  columns.emplace_back(layout.Find("BALANCE"), Q9DOS_KIND_TEXT, kBatch, 1000);
  std::vector<q9dos_column_batch> requests;
  for (ColumnBuffers& column : columns) requests.push_back(column.batch);

  q9dos::File batches(Customers(), layout);
  q9dos::File fields(Customers(), layout);
  size_t total = 0, short_batches = 0;
  for (;;) {
    size_t read = 0;
    const int result = q9dos_read_batch(batches.handle(), requests.data(),
                                        requests.size(), kBatch, &read);
    if (result == Q9DOS_END) break;
    ASSERT_EQ(result, 0) << q9dos_last_error();
    ASSERT_GT(read, 0u);
    short_batches += read < kBatch && total + read < 2500;
    for (size_t i = 0; i < read; ++i) {
      ASSERT_TRUE(fields.Next());
      for (ColumnBuffers& column : columns)
        ExpectSameAsFieldRead(layout, fields.record(), column, i);
    }
    for (size_t k = 0; k < columns.size(); ++k) {
      if (requests[k].kind == Q9DOS_KIND_TEXT) {
        EXPECT_EQ(requests[k].bytes_used, columns[k].values[read]);
      }
    }
    total += read;
  }
  EXPECT_EQ(total, 2500u);
  EXPECT_GT(short_batches, 0u);
  EXPECT_FALSE(fields.Next());
}

TEST_F(BatchReadTest, BadPackedValueIsInvalidOrFailsNamingItsRecord) {
  std::string bytes = FileBytes(Customers());
  q9dos::Layout layout = q9dos::Layout::Load(CustomersLayout());
  const q9dos_column_info balance = layout.Column(layout.Find("BALANCE"));
  bytes[2 * 150 + balance.offset] = '\xAB';  // record 3: no digit
  WriteFileBytes(Customers(), bytes);
  q9dos::File file(Customers(), layout);

  ColumnBuffers with_valid(layout.Find("BALANCE"), Q9DOS_KIND_DECIMAL, 5, 0);
  size_t read = 0;
  ASSERT_EQ(q9dos_read_batch(file.handle(), &with_valid.batch, 1, 5, &read), 0);
  ASSERT_EQ(read, 5u);
  EXPECT_EQ(with_valid.valid, (std::vector<uint8_t>{1, 1, 0, 1, 1}));
  EXPECT_EQ(with_valid.Integer(2), 0);
  EXPECT_EQ(with_valid.Integer(1), 2007888);

  file.Rewind();
  ColumnBuffers without(layout.Find("BALANCE"), Q9DOS_KIND_REAL, 5, 0);
  without.batch.valid = nullptr;
  EXPECT_EQ(q9dos_read_batch(file.handle(), &without.batch, 1, 5, &read), 13);
  EXPECT_EQ(read, 2u);
  EXPECT_NE(std::string(q9dos_last_error()).find("record at 301"), std::string::npos)
      << q9dos_last_error();
  // The next batch starts with the record that failed.
  EXPECT_EQ(q9dos_read_batch(file.handle(), &without.batch, 1, 5, &read), 13);
  EXPECT_EQ(read, 0u);
}

// Records are decoded column by column, yet a batch ends as if record by
// record: at the first record that does not fit or decode, and within
// that record at the first request that stops it.
TEST_F(BatchReadTest, FirstRecordThatStopsAnyColumnEndsTheBatch) {
  std::string bytes = FileBytes(Customers());
  q9dos::Layout layout = q9dos::Layout::Load(CustomersLayout());
  const size_t balance = layout.Find("BALANCE"), last_name = layout.Find("NAME.LAST");
  bytes[2 * 150 + layout.Column(balance).offset] = '\xAB';  // record 3: no digit
  WriteFileBytes(Customers(), bytes);
  const size_t name_size = layout.Column(last_name).size;
  struct Case {
    size_t names_with_room;  // NAME.LAST's raw bytes for this many records
    bool names_first;
    int result;
    size_t read;
  };
  const Case cases[] = {
      {5, true, 13, 2},  {5, false, 13, 2},  // the bad value comes first
      {2, true, 0, 2},                       // record 3: no room, asked first
      {2, false, 13, 2},                     // record 3: the bad value asked first
      {1, false, 0, 1},                      // record 2: no room
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.names_with_room) +
                 (c.names_first ? " names first" : ""));
    q9dos::File file(Customers(), layout);
    ColumnBuffers names(last_name, Q9DOS_KIND_BYTES, 5, c.names_with_room * name_size);
    ColumnBuffers balances(balance, Q9DOS_KIND_REAL, 5, 0);
    balances.batch.valid = nullptr;
    std::vector<q9dos_column_batch> requests{names.batch, balances.batch};
    if (!c.names_first) std::swap(requests[0], requests[1]);
    size_t read = 0;
    EXPECT_EQ(q9dos_read_batch(file.handle(), requests.data(), 2, 5, &read), c.result)
        << q9dos_last_error();
    EXPECT_EQ(read, c.read);
    if (c.result == 13) {
      EXPECT_NE(std::string(q9dos_last_error()).find("record at 301"), std::string::npos);
    }
    const q9dos_column_batch& names_out = requests[c.names_first ? 0 : 1];
    EXPECT_EQ(names_out.bytes_used, c.read * name_size);
    EXPECT_EQ(balances.Real(0), 5245.62);
    // The next batch starts with the record that stopped this one.
    ASSERT_TRUE(file.Next());
    EXPECT_EQ(file.Position(), c.read * 150 + 1);
  }
}

TEST_F(BatchReadTest, RefusesWhatItCannotServe) {
  q9dos::Layout layout = q9dos::Layout::Load(CustomersLayout());
  q9dos::File file(Customers(), layout);
  size_t read = 7;
  struct Case {
    const char* what;
    q9dos_column_batch batch;
    int number;
  };
  ColumnBuffers space(0, Q9DOS_KIND_TEXT, 4, 3);
  const Case cases[] = {
      {"INTEGER of a string",
       Request(layout.Find("NAME.FIRST"), Q9DOS_KIND_INTEGER, space.values.data()), 87},
      {"INTEGER of a decimal with places",
       Request(layout.Find("BALANCE"), Q9DOS_KIND_INTEGER, space.values.data()), 87},
      {"DECIMAL of a real",
       Request(layout.Find("DISCOUNT"), Q9DOS_KIND_DECIMAL, space.values.data()), 87},
      {"column out of range",
       Request(layout.ColumnCount(), Q9DOS_KIND_BYTES, space.values.data()), 87},
      {"no values", Request(0, Q9DOS_KIND_INTEGER, nullptr), 87},
      {"no kind", Request(0, Q9DOS_KIND_INTEGER, space.values.data()), 87},
      {"room for no name",
       Request(layout.Find("NAME.LAST"), Q9DOS_KIND_TEXT, space.values.data(),
               space.text.data(), 3),
       122},
  };
  for (Case c : cases) {
    SCOPED_TRACE(c.what);
    if (std::string(c.what) == "no kind") {
      // A kind outside the enumeration, as a C caller may pass one.
      const std::underlying_type_t<q9dos_kind> nine = 9;
      std::memcpy(&c.batch.kind, &nine, sizeof nine);
    }
    EXPECT_EQ(q9dos_read_batch(file.handle(), &c.batch, 1, 4, &read), c.number);
    EXPECT_EQ(read, 0u);
  }
  // A refused request leaves the arrays of the good ones before it as the
  // caller had them.
  ColumnBuffers earlier(layout.Find("NAME.LAST"), Q9DOS_KIND_TEXT, 4, 64);
  earlier.values[0] = 99;
  earlier.batch.bytes_used = 77;
  q9dos_column_batch pair[] = {
      earlier.batch,
      Request(layout.Find("DISCOUNT"), Q9DOS_KIND_DECIMAL, space.values.data())};
  EXPECT_EQ(q9dos_read_batch(file.handle(), pair, 2, 4, &read), 87);
  EXPECT_EQ(earlier.values[0], 99u);
  EXPECT_EQ(pair[0].bytes_used, 77u);
  // Nothing was consumed: the walk still starts at the first record.
  ASSERT_TRUE(file.Next());
  EXPECT_EQ(file.Position(), 1u);
}

TEST_F(BatchReadTest, EndsWithQ9dosEndAndGoesOnAfterAPartialBatch) {
  q9dos::Layout layout = q9dos::Layout::Load(CustomersLayout());
  q9dos::File file(Customers(), layout);
  ASSERT_TRUE(file.Get(2497 * 150 + 1));
  ColumnBuffers ids(layout.Find("ID"), Q9DOS_KIND_INTEGER, 10, 0);
  size_t read = 0;
  ASSERT_EQ(q9dos_read_batch(file.handle(), &ids.batch, 1, 10, &read), 0);
  ASSERT_EQ(read, 2u);
  EXPECT_EQ(ids.Integer(0), 102499);
  EXPECT_EQ(ids.Integer(1), 102500);
  EXPECT_EQ(q9dos_read_batch(file.handle(), &ids.batch, 1, 10, &read), Q9DOS_END);
  EXPECT_EQ(read, 0u);
}

}  // namespace

}  // namespace q9dos
