// What the opaque handles of the C API hold.
#ifndef Q9_CAPI_API_HANDLES_H_
#define Q9_CAPI_API_HANDLES_H_

#include <memory>
#include <string>
#include <vector>

#include "capi/file_cursor.h"
#include "layout/codec/record_layout.h"
#include "q9dos/q9dos.h"

// The C header's opaque handles are global types.
struct q9dos_layout {
  explicit q9dos_layout(std::vector<uint8_t> descriptor);

  q9dos::RecordLayout records;
  std::vector<std::string> type_texts;  // per column, for q9dos_column_info
  std::vector<q9dos_kind> kinds;
};

struct q9dos_file {
  const q9dos_layout* layout;
  std::unique_ptr<q9dos::FileCursor> cursor;
};

namespace q9dos {

// The layout's column `column`; throws RecordError(87) for a null layout or
// a column out of range.
const Column& CheckedColumn(const q9dos_layout* layout, size_t column);

// The open file of a handle; throws RecordError(87) for a null one.
FileCursor& CheckedCursor(q9dos_file* file);

}  // namespace q9dos

#endif  // Q9_CAPI_API_HANDLES_H_
