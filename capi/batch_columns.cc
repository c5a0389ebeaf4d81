/*
 * Serves one batch read in two steps. The constructor checks every q9dos_column_batch request and
 * turns each into a Plan: an Action chosen from the column's value kind and the requested kind.
 * Decoding then writes value i of each column into the caller's arrays at that index. TEXT and
 * BYTES columns keep an offset array in values, where value i spans offsets[i]..offsets[i+1], and
 * put the data itself in bytes, tracking Plan::used as they go. DecodeRun decodes a run column by
 * column, cuts it at the earliest record where any column stopped, and rewinds the byte columns to
 * that point. Finish must then copy used into bytes_used.
 */
#include "capi/batch_columns.h"

#include <cstring>
#include <type_traits>

#include "capi/api_error.h"
#include "capi/column_values.h"
#include "layout/codec/bad_value.h"
#include "layout/codec/field_codec.h"
#include "layout/codec/field_value.h"
#include "layout/text/plain_text.h"
#include "runtime/records/field_types.h"

namespace q9dos {

namespace {

const char* KindName(q9dos_kind kind) {
  switch (kind) {
    case Q9DOS_KIND_INTEGER:
      return "INTEGER";
    case Q9DOS_KIND_REAL:
      return "REAL";
    case Q9DOS_KIND_DECIMAL:
      return "DECIMAL";
    case Q9DOS_KIND_TEXT:
      return "TEXT";
    case Q9DOS_KIND_BYTES:
      return "BYTES";
  }
  // Reached only for a value outside the five kinds.
  return "no kind";
}

// The kind a request asks for, read as the number a C caller may have put
// there, whatever it is.
q9dos_kind RequestedKind(const q9dos_column_batch& request) {
  // The enum's storage is copied into its underlying integer, so whatever number a C caller stored
  // is range-checked before it is used as a q9dos_kind.
  std::underlying_type_t<q9dos_kind> number;
  std::memcpy(&number, &request.kind, sizeof number);
  if (number < Q9DOS_KIND_INTEGER || number > Q9DOS_KIND_BYTES)
    throw RecordError(kErrInvalidParameter,
                      "batch column " + std::to_string(request.column) + ": kind " +
                          std::to_string(number) + " is none of 1..5");
  return static_cast<q9dos_kind>(number);
}

bool IsSigned(uint8_t type) {
  // Only these types load sign-extended; every other integer type loads as unsigned.
  return type == kTypeShort || type == kTypeLong || type == kTypeDate ||
         type == kTypeTime;
}

}  // namespace

// Picks how a column serves the requested kind. For example, INTEGER from a decimal with 0 places
// gives kUnits, REAL from a 4-byte real gives kReal4, and TEXT from a STRING column with no text
// encoding gives kAsciiString. BYTES is always served. Each break falls through to the refusal
// below.
BatchColumns::Action BatchColumns::ActionFor(const RecordLayout& layout,
                                             const Column& column, q9dos_kind kind) {
  const ValueKind value = ValueKindOf(column.field);
  const bool number = value == ValueKind::kInteger || value == ValueKind::kReal ||
                      value == ValueKind::kDecimal;
  switch (kind) {
    case Q9DOS_KIND_INTEGER:
      if (value == ValueKind::kInteger)
        return IsSigned(column.field.type) ? Action::kSigned : Action::kUnsigned;
      // A decimal that has places cannot be read as an integer, so it breaks to the refusal.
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
      return value == ValueKind::kText && column.field.type == kTypeString &&
                     layout.Encoding() == nullptr
                 ? Action::kAsciiString
                 : Action::kText;
    case Q9DOS_KIND_BYTES:
      return Action::kBytes;
  }
  throw RecordError(kErrInvalidParameter, "column " + column.name + " (" +
                                              DescribeFieldType(column.field) +
                                              ") cannot be read as " + KindName(kind));
}

BatchColumns::BatchColumns(const RecordLayout& layout, const std::string& file,
                           q9dos_column_batch* columns, size_t count)
    : layout_(layout), file_(file) {
  // A null array is accepted only for an empty batch.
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
    // A bytes buffer is required only when the request gives it some capacity. With capacity 0,
    // Store refuses any value longer than 0 bytes.
    if (has_bytes && out.bytes_capacity != 0)
      RequireNonNull(out.bytes, "the bytes of a batch column");
    // Plan keeps pointers into the layout's columns and into the caller's request array, so both
    // must outlive this object.
    plans_.push_back(Plan{action, &column, out.column, &out, has_bytes});
  }
  // Only once every request is good, so that a refused batch leaves the
  // caller's arrays as they were.
  for (Plan& plan : plans_) {
    // Offset 0 starts the array, so the first value's span is values[0]..values[1].
    if (plan.has_bytes) static_cast<uint64_t*>(plan.out->values)[0] = 0;
    plan.out->bytes_used = 0;
  }
}

bool BatchColumns::Store(Plan& plan, const uint8_t* bytes, size_t count, size_t index) {
  uint64_t* offsets = static_cast<uint64_t*>(plan.out->values);
  // The capacity test is written as capacity minus used so that it cannot overflow; this needs
  // used to stay at most capacity. Example: capacity 10, used 7, count 4 gives 4 > 3, so the value
  // is refused and nothing is written.
  if (count > plan.out->bytes_capacity - plan.used) return false;
  if (count != 0) std::memcpy(plan.out->bytes + plan.used, bytes, count);
  plan.used += count;
  // The end offset of value index is stored at index + 1, which is where the next value starts.
  offsets[index + 1] = plan.used;
  return true;
}

bool BatchColumns::Decode(const uint8_t* record, size_t index, uint64_t position) {
  std::optional<RecordError> refusal;
  // A single record needs no stride, so record_size is passed as 0.
  const size_t stored = DecodeRun(record, 0, 1, index, position, refusal);
  if (refusal) throw *refusal;
  return stored == 1;
}

size_t BatchColumns::DecodeRun(const uint8_t* records, uint32_t record_size, size_t run,
                               size_t index, uint64_t position,
                               std::optional<RecordError>& refusal) {
  refusal.reset();
  // stored starts as the whole run, and each column may only lower it.
  size_t stored = run;
  try {
    for (Plan& plan : plans_) {
      std::optional<RecordError> why;
      const size_t reached =
          DecodeColumn(plan, records, record_size, stored, index, position, why);
      // The record that stops a column ends the run; a stop at an earlier
      // record in a later column wins, as when the records are decoded one
      // by one.
      if (reached < stored) {
        stored = reached;
        refusal = std::move(why);
      }
    }
  } catch (...) {
    // On an exception, every byte column is rewound to value index, which drops the whole run.
    TakeBack(index);
    throw;
  }
  // The columns before the one that ended the run took values past it.
  TakeBack(index + stored);
  return stored;
}

void BatchColumns::TakeBack(size_t index) {
  // Only byte columns are rewound, to the offset already written for that index.
  for (Plan& plan : plans_)
    if (plan.has_bytes) plan.used = static_cast<uint64_t*>(plan.out->values)[index];
}

namespace {

// Fills values[0 .. run) from the records' bytes at `bytes`, `stride` apart.
template <typename Value, typename Load>
void LoadEach(Value* values, const uint8_t* bytes, uint32_t stride, size_t run,
              Load load) {
  for (size_t i = 0; i < run; ++i) values[i] = load(bytes + i * stride);
}

// Values are read little-endian, 1 or 2 bytes, with every other size read as 4. Example: the bytes
// FF FF at size 2 give -1 signed and 65535 unsigned.
template <bool kSigned>
void LoadIntegers(int64_t* values, const uint8_t* bytes, uint32_t stride, size_t run,
                  uint32_t size) {
  switch (size) {
    case 1:
      LoadEach(values, bytes, stride, run, [](const uint8_t* b) {
        return kSigned ? int64_t{static_cast<int8_t>(b[0])} : int64_t{b[0]};
      });
      break;
    case 2:
      LoadEach(values, bytes, stride, run, [](const uint8_t* b) {
        const uint16_t raw = static_cast<uint16_t>(b[0] | b[1] << 8);
        return kSigned ? int64_t{static_cast<int16_t>(raw)} : int64_t{raw};
      });
      break;
    default:
      LoadEach(values, bytes, stride, run, [](const uint8_t* b) {
        const uint32_t raw =
            b[0] | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24;
        return kSigned ? int64_t{static_cast<int32_t>(raw)} : int64_t{raw};
      });
  }
}

}  // namespace

size_t BatchColumns::DecodeColumn(Plan& plan, const uint8_t* records,
                                  uint32_t record_size, size_t run, size_t index,
                                  uint64_t position,
                                  std::optional<RecordError>& refusal) {
  const DescriptorField& field = plan.column->field;
  const uint8_t* bytes = records + plan.column->offset;
  // valid points at this run's first entry inside the caller's valid array; it is null when the
  // caller gave none.
  uint8_t* valid = plan.out->valid != nullptr ? plan.out->valid + index : nullptr;
  // Decodes value i with `read`, which gives a ReadStatus; a value that
  // does not decode is 0 and not valid, or ends the column.
  auto read_each = [&](auto* values, auto read) -> size_t {
    for (size_t i = 0; i < run; ++i) {
      const ReadStatus status = read(bytes + i * record_size, &values[i]);
      const bool decoded = status == ReadStatus::kValue;
      if (!decoded) {
        if (valid == nullptr) {
          // Record i's position is position + i * record_size; for example, position 101, size 50
          // and i = 2 give 201.
          refusal = Refusal(plan, position + i * record_size, ReadProblem(status));
          return i;
        }
        // With a valid array, a bad value is stored as 0, marked 0, and the run goes on.
        values[i] = 0;
      }
      if (valid != nullptr) valid[i] = decoded ? 1 : 0;
    }
    return run;
  };
  // Stores what `encode` makes of record i (from the record, the column's
  // bytes in it and the value's index); the first that does not fit ends
  // the column.
  auto store_each = [&](auto encode) -> size_t {
    for (size_t i = 0; i < run; ++i) {
      // A value Store refuses is left unmarked and ends this column at record i.
      if (!encode(records + i * record_size, bytes + i * record_size, index + i))
        return i;
      if (valid != nullptr) valid[i] = 1;
    }
    return run;
  };
  // Both pointers alias the same values array; each action uses only one of them.
  int64_t* integers = static_cast<int64_t*>(plan.out->values) + index;
  double* reals = static_cast<double*>(plan.out->values) + index;
  switch (plan.action) {
    case Action::kUnsigned:
      LoadIntegers<false>(integers, bytes, record_size, run, field.elem_size);
      break;
    case Action::kSigned:
      LoadIntegers<true>(integers, bytes, record_size, run, field.elem_size);
      break;
    case Action::kUnits:
      return read_each(integers, [&](const uint8_t* value, int64_t* units) {
        return ReadUnits(field, value, units);
      });
    case Action::kReal4:
    case Action::kReal8:
      LoadEach(reals, bytes, record_size, run,
               [&](const uint8_t* value) { return RealValue(value, field.elem_size); });
      break;
    case Action::kDouble:
      return read_each(reals, [&](const uint8_t* value, double* number) {
        return ReadDouble(field, value, number);
      });
    case Action::kAsciiString:
      return store_each([&](const uint8_t* record, const uint8_t* value, size_t at) {
        const uint8_t* plain;
        size_t length;
        // When PlainStringText accepts the field's bytes, they are copied as they stand; otherwise
        // the value goes through the layout's full decode.
        if (PlainStringText(field, value, &plain, &length))
          return Store(plan, plain, length, at);
        const std::string text = layout_.Decode(plan.layout_column, record);
        return Store(plan, reinterpret_cast<const uint8_t*>(text.data()), text.size(),
                     at);
      });
    case Action::kText:
      return store_each([&](const uint8_t* record, const uint8_t*, size_t at) {
        const std::string text = layout_.Decode(plan.layout_column, record);
        return Store(plan, reinterpret_cast<const uint8_t*>(text.data()), text.size(),
                     at);
      });
    case Action::kBytes:
      return store_each([&](const uint8_t*, const uint8_t* value, size_t at) {
        return Store(plan, value, field.elem_size, at);
      });
  }
  // Only the fixed-width loads reach this point, and they cannot fail, so every value in the run
  // is marked valid.
  if (valid != nullptr) std::memset(valid, 1, run);
  return run;
}

void BatchColumns::Finish() {
  // Until this runs, bytes_used stays at the 0 the constructor set.
  for (Plan& plan : plans_) plan.out->bytes_used = plan.used;
}

RecordError BatchColumns::Refusal(const Plan& plan, uint64_t position,
                                  const std::string& why) const {
  return RecordError(kErrInvalidData,
                     BadValueSentence(file_, position, *plan.column, why));
}

void BatchColumns::RefuseTooLong(uint64_t position) const {
  throw RecordError(kErrInsufficientBuffer,
                    file_ + ": the record at " + std::to_string(position) +
                        " has a value longer than its column's whole buffer");
}

}  // namespace q9dos
