#include "capi/batch_columns.h"

#include <cstring>
#include <type_traits>

#include "capi/api_error.h"
#include "capi/column_values.h"
#include "layout/field_codec.h"
#include "layout/field_value.h"
#include "layout/hex_text.h"
#include "runtime/records/field_types.h"

namespace {

const char* KindName(q9dos_kind kind) {
  switch (kind) {
    case Q9DOS_KIND_INTEGER: return "INTEGER";
    case Q9DOS_KIND_REAL: return "REAL";
    case Q9DOS_KIND_DECIMAL: return "DECIMAL";
    case Q9DOS_KIND_TEXT: return "TEXT";
    case Q9DOS_KIND_BYTES: return "BYTES";
  }
  return "no kind";
}

uint64_t LoadUnsigned(const uint8_t* bytes, uint32_t size) {
  switch (size) {
    case 1: return bytes[0];
    case 2: return bytes[0] | uint64_t{bytes[1]} << 8;
    default:
      return bytes[0] | uint64_t{bytes[1]} << 8 | uint64_t{bytes[2]} << 16 |
             uint64_t{bytes[3]} << 24;
  }
}

int64_t LoadSigned(const uint8_t* bytes, uint32_t size) {
  const uint64_t raw = LoadUnsigned(bytes, size);
  const uint64_t sign_bit = uint64_t{1} << (8 * size - 1);
  return static_cast<int64_t>((raw ^ sign_bit) - sign_bit);
}

bool IsPrintableAscii(const uint8_t* bytes, size_t count) {
  for (size_t i = 0; i < count; ++i)
    if (bytes[i] < 0x20 || bytes[i] > 0x7E) return false;
  return true;
}

// The kind a request asks for, read as the number a C caller may have put
// there, whatever it is.
q9dos_kind RequestedKind(const q9dos_column_batch& request) {
  std::underlying_type_t<q9dos_kind> number;
  std::memcpy(&number, &request.kind, sizeof number);
  if (number < Q9DOS_KIND_INTEGER || number > Q9DOS_KIND_BYTES)
    throw RecordError(kErrInvalidParameter,
                      "batch column " + std::to_string(request.column) + ": kind " +
                          std::to_string(number) + " is none of 1..5");
  return static_cast<q9dos_kind>(number);
}

bool IsSigned(uint8_t type) {
  return type == kTypeShort || type == kTypeLong || type == kTypeDate ||
         type == kTypeTime;
}

}  // namespace

BatchColumns::Action BatchColumns::ActionFor(const RecordLayout& layout,
                                             const Column& column, q9dos_kind kind) {
  const ValueKind value = ValueKindOf(column.field);
  const bool number = value == ValueKind::kInteger || value == ValueKind::kReal ||
                      value == ValueKind::kDecimal;
  switch (kind) {
    case Q9DOS_KIND_INTEGER:
      if (value == ValueKind::kInteger)
        return IsSigned(column.field.type) ? Action::kSigned : Action::kUnsigned;
      if (HoldsWholeUnits(column.field)) return Action::kUnits;
      break;
    case Q9DOS_KIND_REAL:
      if (value == ValueKind::kReal)
        return column.field.elem_size == 4 ? Action::kReal4 : Action::kReal8;
      if (number) return Action::kDouble;
      break;
    case Q9DOS_KIND_DECIMAL:
      if (value == ValueKind::kDecimal || value == ValueKind::kInteger)
        return Action::kUnits;
      break;
    case Q9DOS_KIND_TEXT:
      return column.field.type == kTypeString && column.field.elem_size > 0 &&
                     layout.Encoding() == nullptr
                 ? Action::kAsciiString
                 : Action::kText;
    case Q9DOS_KIND_BYTES: return Action::kBytes;
  }
  throw RecordError(kErrInvalidParameter,
                    "column " + column.name + " (" + DescribeFieldType(column.field) +
                        ") cannot be read as " + KindName(kind));
}

BatchColumns::BatchColumns(const RecordLayout& layout, const std::string& file,
                           q9dos_column_batch* columns, size_t count)
    : layout_(layout), file_(file) {
  if (count != 0) RequireNonNull(columns, "the batch columns");
  for (size_t i = 0; i < count; ++i) {
    q9dos_column_batch& out = columns[i];
    if (out.column >= layout.Columns().size())
      throw RecordError(kErrInvalidParameter,
                        "batch column " + std::to_string(i) + ": column " +
                            std::to_string(out.column) + " of " +
                            std::to_string(layout.Columns().size()));
    const Column& column = layout.Columns()[out.column];
    const q9dos_kind kind = RequestedKind(out);
    const Action action = ActionFor(layout, column, kind);
    RequireNonNull(out.values, "the values of a batch column");
    const bool has_bytes = kind == Q9DOS_KIND_TEXT || kind == Q9DOS_KIND_BYTES;
    if (has_bytes) {
      if (out.bytes_capacity != 0) RequireNonNull(out.bytes, "the bytes of a batch column");
      static_cast<uint64_t*>(out.values)[0] = 0;
    }
    out.bytes_used = 0;
    plans_.push_back(Plan{action, &column, out.column, &out, has_bytes});
  }
}

bool BatchColumns::Store(Plan& plan, const uint8_t* bytes, size_t count, size_t index) {
  uint64_t* offsets = static_cast<uint64_t*>(plan.out->values);
  if (count > plan.out->bytes_capacity - plan.used) return false;
  if (count != 0) std::memcpy(plan.out->bytes + plan.used, bytes, count);
  plan.used += count;
  offsets[index + 1] = plan.used;
  return true;
}

bool BatchColumns::Decode(const uint8_t* record, size_t index, uint64_t position) {
  bool stored = false;
  try {
    stored = DecodeValues(record, index, position);
  } catch (...) {
    TakeBack(index);
    throw;
  }
  if (!stored) TakeBack(index);
  return stored;
}

void BatchColumns::TakeBack(size_t index) {
  for (Plan& plan : plans_)
    if (plan.has_bytes) plan.used = static_cast<uint64_t*>(plan.out->values)[index];
}

bool BatchColumns::DecodeValues(const uint8_t* record, size_t index, uint64_t position) {
  for (Plan& plan : plans_) {
    const DescriptorField& field = plan.column->field;
    const uint8_t* bytes = record + plan.column->offset;
    bool valid = true;
    switch (plan.action) {
      case Action::kUnsigned:
        static_cast<int64_t*>(plan.out->values)[index] =
            static_cast<int64_t>(LoadUnsigned(bytes, field.elem_size));
        break;
      case Action::kSigned:
        static_cast<int64_t*>(plan.out->values)[index] = LoadSigned(bytes, field.elem_size);
        break;
      case Action::kUnits: {
        int64_t units = 0;
        const ReadStatus status = ReadUnits(field, bytes, &units);
        if (status != ReadStatus::kValue) {
          if (plan.out->valid == nullptr) Refuse(plan, position, ReadProblem(status));
          valid = false;
          units = 0;
        }
        static_cast<int64_t*>(plan.out->values)[index] = units;
        break;
      }
      case Action::kReal4:
      case Action::kReal8:
        static_cast<double*>(plan.out->values)[index] = LoadReal(bytes, field.elem_size);
        break;
      case Action::kDouble: {
        double value = 0;
        const ReadStatus status = ReadDouble(field, bytes, &value);
        if (status != ReadStatus::kValue) {
          if (plan.out->valid == nullptr) Refuse(plan, position, ReadProblem(status));
          valid = false;
          value = 0;
        }
        static_cast<double*>(plan.out->values)[index] = value;
        break;
      }
      case Action::kAsciiString: {
        size_t length = field.elem_size;
        while (length > 0 && bytes[length - 1] == ' ') --length;
        const bool plain = IsPrintableAscii(bytes, length) &&
                           !(length >= 4 && std::memcmp(bytes, kHexPrefix, 4) == 0);
        if (plain) {
          if (!Store(plan, bytes, length, index)) return false;
          break;
        }
        const std::string text = layout_.Decode(plan.layout_column, record);
        if (!Store(plan, reinterpret_cast<const uint8_t*>(text.data()), text.size(), index))
          return false;
        break;
      }
      case Action::kText: {
        const std::string text = layout_.Decode(plan.layout_column, record);
        if (!Store(plan, reinterpret_cast<const uint8_t*>(text.data()), text.size(), index))
          return false;
        break;
      }
      case Action::kBytes:
        if (!Store(plan, bytes, field.elem_size, index)) return false;
        break;
    }
    if (plan.out->valid != nullptr) plan.out->valid[index] = valid ? 1 : 0;
  }
  return true;
}

void BatchColumns::Finish() {
  for (Plan& plan : plans_) plan.out->bytes_used = plan.used;
}

void BatchColumns::Refuse(const Plan& plan, uint64_t position,
                          const std::string& why) const {
  throw RecordError(kErrInvalidData,
                    file_ + ": the record at " + std::to_string(position) + ": field " + plan.column->name + " (" +
                        DescribeFieldType(plan.column->field) + "): " + why);
}

void BatchColumns::RefuseTooLong(uint64_t position) const {
  throw RecordError(kErrInsufficientBuffer,
                    file_ + ": the record at " + std::to_string(position) +
                        " has a value longer than its column's whole buffer");
}
