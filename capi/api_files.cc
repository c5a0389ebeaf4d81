// Files: open and close, the record buffer, walks, and reads and writes at
// positions.
#include "capi/api_error.h"
#include "capi/api_handles.h"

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

}  // namespace

FileCursor& CheckedCursor(q9dos_file* file) {
  RequireNonNull(file, "the file");
  return *file->cursor;
}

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
    RequireNonNull(layout, "the layout");
    auto cursor =
        std::make_unique<FileCursor>(path, layout->records, CursorOptionsOf(options));
    *file = new q9dos_file{layout, std::move(cursor)};
    return 0;
  });
}

int q9dos_close(q9dos_file* file) {
  if (file == nullptr) return 0;
  const int result = Guarded([&] {
    file->cursor->Close();
    return 0;
  });
  delete file;
  return result;
}

uint8_t* q9dos_record(q9dos_file* file) {
  return file == nullptr ? nullptr : file->cursor->Record();
}

uint64_t q9dos_position(const q9dos_file* file) {
  return file == nullptr ? 0 : file->cursor->Position();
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

int q9dos_put(q9dos_file* file, uint64_t position) {
  return Guarded([&] {
    CheckedCursor(file).Put(position);
    return 0;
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
