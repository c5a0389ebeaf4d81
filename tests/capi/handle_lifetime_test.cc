// Handles the library has taken back (a closed file, a freed layout),
// handles of the other kind and values it never handed out are refused
// with 6 and never followed; a file outlives the layout it was opened with.
#include <cstring>
#include <functional>
#include <vector>

#include "tests/capi/capi_fixture.h"

namespace q9dos {

namespace {

using HandleLifetimeTest = CapiTest;

struct Use {
  const char* what;
  std::function<int()> call;
};

// Each use must fail with 6 and say so in the thread's last error.
void ExpectInvalidHandle(const std::vector<Use>& uses) {
  for (const Use& use : uses) {
    SCOPED_TRACE(use.what);
    EXPECT_EQ(use.call(), 6);
    EXPECT_EQ(q9dos_last_error_number(), 6);
    EXPECT_NE(std::string(q9dos_last_error()).find("error 6 (invalid handle)"),
              std::string::npos)
        << q9dos_last_error();
  }
}

// Every call that takes a file, on `file`.
std::vector<Use> FileUses(q9dos_file* file) {
  static uint64_t size;
  static size_t read;
  return {
      {"next", [=] { return q9dos_next(file); }},
      {"previous", [=] { return q9dos_previous(file); }},
      {"rewind", [=] { return q9dos_rewind(file); }},
      {"seek_end", [=] { return q9dos_seek_end(file); }},
      {"get", [=] { return q9dos_get(file, 1); }},
      {"put", [=] { return q9dos_put(file, 1); }},
      {"append", [=] { return q9dos_append(file, nullptr); }},
      {"size", [=] { return q9dos_size(file, &size, nullptr); }},
      {"batch", [=] { return q9dos_read_batch(file, nullptr, 0, 1, &read); }},
      {"close", [=] { return q9dos_close(file); }},
  };
}

// Every call that takes a layout, on `layout`.
std::vector<Use> LayoutUses(q9dos_layout* layout, const std::string& path) {
  static uint8_t record[150];
  static int64_t value;
  static q9dos_column_info info;
  static size_t column;
  static q9dos_file* file;
  return {
      {"get_int64", [=] { return q9dos_get_int64(layout, record, 0, &value); }},
      {"set_int64", [=] { return q9dos_set_int64(layout, record, 0, 1); }},
      {"set_text", [=] { return q9dos_set_text(layout, record, 1, "x"); }},
      {"clear_record", [=] { return q9dos_clear_record(layout, record); }},
      {"column", [=] { return q9dos_layout_column(layout, 0, &info); }},
      {"find_column", [=] { return q9dos_layout_find_column(layout, "ID", &column); }},
      {"set_encoding", [=] { return q9dos_layout_set_encoding(layout, "850"); }},
      {"open", [=] { return q9dos_open(path.c_str(), layout, nullptr, &file); }},
  };
}

TEST_F(HandleLifetimeTest, ClosedFileIsRefusedByEveryCall) {
  q9dos::Layout layout = q9dos::Layout::Load(CustomersLayout());
  q9dos_file* file = nullptr;
  ASSERT_EQ(q9dos_open(Customers().c_str(), layout.handle(), nullptr, &file), 0);
  ASSERT_EQ(q9dos_next(file), 0);
  ASSERT_EQ(q9dos_close(file), 0);
  ExpectInvalidHandle(FileUses(file));
  EXPECT_EQ(q9dos_record(file), nullptr);
  EXPECT_EQ(q9dos_position(file), 0u);
}

TEST_F(HandleLifetimeTest, HandleOfAClosedFileStaysRefusedWhenAnotherIsOpened) {
  q9dos::Layout layout = q9dos::Layout::Load(CustomersLayout());
  q9dos_file* closed = nullptr;
  ASSERT_EQ(q9dos_open(Customers().c_str(), layout.handle(), nullptr, &closed), 0);
  ASSERT_EQ(q9dos_close(closed), 0);
  // Many opens, so that an allocator that hands the same address out again
  // has had every chance to.
  std::vector<q9dos_file*> open(16);
  for (q9dos_file*& file : open)
    ASSERT_EQ(q9dos_open(Customers().c_str(), layout.handle(), nullptr, &file), 0);
  for (q9dos_file* file : open) EXPECT_NE(file, closed);
  EXPECT_EQ(q9dos_next(closed), 6);
  for (q9dos_file* file : open) {
    EXPECT_EQ(q9dos_next(file), 0);
    EXPECT_EQ(q9dos_position(file), 1u);
    EXPECT_EQ(q9dos_close(file), 0);
  }
}

TEST_F(HandleLifetimeTest, FreedLayoutIsRefusedAndItsFileWorksOn) {
  q9dos_layout* layout = nullptr;
  ASSERT_EQ(q9dos_layout_load(CustomersLayout().c_str(), &layout), 0);
  q9dos_file* file = nullptr;
  ASSERT_EQ(q9dos_open(Customers().c_str(), layout, nullptr, &file), 0);
  q9dos_layout_free(layout);
  ExpectInvalidHandle(LayoutUses(layout, Customers()));
  EXPECT_EQ(q9dos_layout_record_size(layout), 0u);
  EXPECT_EQ(q9dos_layout_column_count(layout), 0u);
  q9dos_layout_free(layout);  // a second free is ignored

  // The file decodes with its own reference to the layout.
  ASSERT_EQ(q9dos_next(file), 0);
  int64_t ids[3];
  q9dos_column_batch column{};
  column.column = 0;  // ID
  column.kind = Q9DOS_KIND_INTEGER;
  column.values = ids;
  size_t read = 0;
  ASSERT_EQ(q9dos_read_batch(file, &column, 1, 3, &read), 0) << q9dos_last_error();
  EXPECT_EQ(read, 3u);
  EXPECT_EQ(ids[0], 100002);
  EXPECT_EQ(ids[2], 100004);
  EXPECT_EQ(q9dos_close(file), 0);
}

TEST_F(HandleLifetimeTest, HandlesOfTheOtherKindAndStrangeValuesAreRefused) {
  q9dos::Layout layout = q9dos::Layout::Load(CustomersLayout());
  q9dos::File file(Customers(), layout);
  int not_a_handle = 0;
  ExpectInvalidHandle(FileUses(
      reinterpret_cast<q9dos_file*>(const_cast<q9dos_layout*>(layout.handle()))));
  ExpectInvalidHandle(FileUses(reinterpret_cast<q9dos_file*>(&not_a_handle)));
  ExpectInvalidHandle(
      LayoutUses(reinterpret_cast<q9dos_layout*>(file.handle()), Customers()));
  ExpectInvalidHandle(
      LayoutUses(reinterpret_cast<q9dos_layout*>(&not_a_handle), Customers()));
  q9dos_layout_free(reinterpret_cast<q9dos_layout*>(file.handle()));  // ignored
  EXPECT_TRUE(file.Next());
  EXPECT_EQ(file.Int64("ID"), 100001);
}

}  // namespace

}  // namespace q9dos
