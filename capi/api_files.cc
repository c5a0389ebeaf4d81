// Files: open and close, the record buffer, walks, and reads and writes at
// positions.
#include <vector>

#include "capi/api_error.h"
#include "capi/api_handles.h"
#include "capi/handle_table.h"

namespace q9dos {

namespace {

CursorOptions CursorOptionsOf(const q9dos_open_options* options) {
  CursorOptions cursor;
  if (options == nullptr) return cursor;
  if (options->mode != 0) cursor.mode = options->mode;
  if (options->driver != nullptr) cursor.driver = options->driver;
  if (options->declaration_options != nullptr)
    cursor.declaration = options->declaration_options;
  cursor.create = options->create != 0;
  return cursor;
}

int WalkResult(bool read) { return read ? 0 : Q9DOS_END; }

FileCursor& CheckedCursor(const q9dos_file* file) { return *CheckedFile(file).cursor; }

// The bytes of each column in `columns[0..count)` of the file's layout.
std::vector<ByteRange> ColumnBytes(const ApiFile& file, const size_t* columns,
                                   size_t count) {
  if (count != 0) RequireNonNull(columns, "the columns");
  std::vector<ByteRange> ranges;
  ranges.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    const Column& column = CheckedColumn(*file.layout, columns[i]);
    ranges.push_back({column.offset, column.field.elem_size});
  }
  return ranges;
}

}  // namespace

ApiFile& CheckedFile(const q9dos_file* file) { return FindFile(file); }

}  // namespace q9dos

// The C entry points are global and reach the library through its namespace.
using namespace q9dos;

extern "C" {

int q9dos_open(const char* path, const q9dos_layout* layout,
               const q9dos_open_options* options, q9dos_file** file) {
  return Guarded([&] {
    RequireNonNull(file, "the file result");
    *file = nullptr;
    RequireNonNull(path, "the path");
    const std::shared_ptr<ApiLayout>& records = FindLayout(layout);
    auto cursor =
        std::make_unique<FileCursor>(path, records->records, CursorOptionsOf(options));
    *file = AddFile(
        std::make_unique<ApiFile>(ApiFile{records, std::move(cursor), ReadingLock()}));
    return 0;
  });
}

int q9dos_close(q9dos_file* file) {
  if (file == nullptr) return 0;
  return Guarded([&] {
    // Out of the table first: the handle is refused from now on, also when
    // closing fails.
    std::unique_ptr<ApiFile> closing = TakeFile(file);
    if (!closing) CheckedFile(file);  // throws: not a live file handle
    closing->cursor->Close();
    return 0;
  });
}

uint8_t* q9dos_record(q9dos_file* file) {
  uint8_t* record = nullptr;
  Guarded([&] {
    record = CheckedCursor(file).Record();
    return 0;
  });
  return record;
}

uint64_t q9dos_position(const q9dos_file* file) {
  uint64_t position = 0;
  Guarded([&] {
    position = CheckedCursor(file).Position();
    return 0;
  });
  return position;
}

int q9dos_size(q9dos_file* file, uint64_t* bytes, uint64_t* records) {
  return Guarded([&] {
    FileCursor& cursor = CheckedCursor(file);
    const uint64_t size = cursor.SizeInBytes();
    if (bytes != nullptr) *bytes = size;
    if (records != nullptr) *records = size / cursor.RecordSize();
    return 0;
  });
}

int q9dos_next(q9dos_file* file) {
  return Guarded([&] { return WalkResult(CheckedCursor(file).Next()); });
}

int q9dos_previous(q9dos_file* file) {
  return Guarded([&] { return WalkResult(CheckedCursor(file).Previous()); });
}

int q9dos_rewind(q9dos_file* file) {
  return Guarded([&] {
    CheckedCursor(file).Restart();
    return 0;
  });
}

// After either a walk forward starts at the first record, one backward at
// the last.
int q9dos_seek_end(q9dos_file* file) { return q9dos_rewind(file); }

int q9dos_get(q9dos_file* file, uint64_t position) {
  return Guarded([&] { return WalkResult(CheckedCursor(file).Get(position)); });
}

int q9dos_set_lock_wait(q9dos_file* file, int32_t seconds) {
  return Guarded([&] {
    CheckedCursor(file).SetLockWait(seconds);
    return 0;
  });
}

int q9dos_put(q9dos_file* file, uint64_t position) {
  return Guarded([&] {
    CheckedCursor(file).Put(position);
    return 0;
  });
}

int q9dos_put_columns(q9dos_file* file, uint64_t position, const size_t* columns,
                      size_t column_count) {
  return Guarded([&] {
    ApiFile& f = CheckedFile(file);
    f.cursor->PutColumns(position, ColumnBytes(f, columns, column_count));
    return 0;
  });
}

int q9dos_put_if(q9dos_file* file, uint64_t position, const uint8_t* expected) {
  return Guarded([&] {
    FileCursor& cursor = CheckedCursor(file);
    RequireNonNull(expected, "the expected record");
    // A copy: `expected` may be the record buffer itself.
    const std::vector<uint8_t> before(expected, expected + cursor.RecordSize());
    return cursor.PutIf(position, before) ? 0 : Q9DOS_CHANGED;
  });
}

int q9dos_append(q9dos_file* file, uint64_t* position) {
  return Guarded([&] {
    const uint64_t at = CheckedCursor(file).Append();
    if (position != nullptr) *position = at;
    return 0;
  });
}

}  // extern "C"
