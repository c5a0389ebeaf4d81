// What the opaque handles of the C API stand for. The handles themselves
// are numbers in the handle table (capi/handle_table.h); these are the
// objects behind them.
#ifndef Q9_CAPI_API_HANDLES_H_
#define Q9_CAPI_API_HANDLES_H_

#include <memory>
#include <string>
#include <vector>

#include "capi/file_cursor.h"
#include "layout/codec/record_layout.h"
#include "layout/session/change_locks.h"
#include "q9dos/q9dos.h"

namespace q9dos {

struct ApiLayout {
  explicit ApiLayout(std::vector<uint8_t> descriptor);

  RecordLayout records;
  std::vector<std::string> type_texts;  // per column, for q9dos_column_info
  std::vector<q9dos_kind> kinds;
};

// A file keeps the layout it was opened with, so it works on after the
// layout's handle is freed.
struct ApiFile {
  std::shared_ptr<const ApiLayout> layout;
  std::unique_ptr<FileCursor> cursor;
  // Held from q9dos_begin_read to q9dos_end_read (or the close).
  ReadingLock reading;
};

// The layout behind a handle; throws RecordError(87) for null and (6) for
// anything but a live layout handle.
ApiLayout& CheckedLayout(const q9dos_layout* layout);

// The layout's column `column`; throws RecordError(87) for a column out of
// range.
const Column& CheckedColumn(const ApiLayout& layout, size_t column);

// The file behind a handle, as CheckedLayout.
ApiFile& CheckedFile(const q9dos_file* file);

}  // namespace q9dos

#endif  // Q9_CAPI_API_HANDLES_H_
