// The fields of a record: as text, integers, reals, exact decimals and bytes.
#include <cstring>

#include "capi/api_error.h"
#include "capi/api_handles.h"
#include "capi/column_values.h"
#include "layout/codec/field_codec.h"
#include "layout/codec/field_input.h"
#include "layout/codec/field_value.h"

namespace q9dos {

namespace {

// Bundles what a field accessor needs after the handle checks: the layout object, the column, and
// the address of that column's bytes inside the caller's record.
struct FieldAccess {
  const ApiLayout& layout;
  const Column& column;
  const uint8_t* bytes;
};

// Checks the layout handle first, then the column index, then the record pointer, so a bad handle
// is reported even when the record is also null; `bytes` is simply `record` advanced by the
// column's offset.
FieldAccess Access(const q9dos_layout* layout, const uint8_t* record, size_t column) {
  const ApiLayout& l = CheckedLayout(layout);
  const Column& c = CheckedColumn(l, column);
  RequireNonNull(record, "the record");
  return {l, c, record + c.offset};
}

// For values a field cannot take or bytes it cannot read; the message names the field and its
// type, as in "field NAME (TYPE): why".
[[noreturn]] void Refuse(const Column& column, const std::string& why) {
  throw RecordError(kErrInvalidData, "field " + column.name + " (" +
                                         DescribeFieldType(column.field) + "): " + why);
}

// For a call whose kind of value does not fit the field's type, which is the caller's mistake
// rather than bad data, hence a parameter error.
[[noreturn]] void WrongKind(const Column& column, const char* wanted) {
  throw RecordError(kErrInvalidParameter, "field " + column.name + " is " +
                                              DescribeFieldType(column.field) + ", not " +
                                              wanted);
}

// Copies `value` and its terminating zero into the caller's buffer, or
// fails with 122 saying how long it is.
void Deliver(const std::string& value, const Column& column, char* out, size_t capacity,
             size_t* length) {
  // The length is reported before the room check, so a failing call still tells the caller how big
  // a buffer to offer.
  if (length != nullptr) *length = value.size();
  // The buffer must hold the value plus its terminating zero: a 3-byte value needs a capacity of
  // 4, and a capacity of 3 fails with 122.
  if (capacity <= value.size())
    throw RecordError(kErrInsufficientBuffer,
                      "field " + column.name + ": its value has " +
                          std::to_string(value.size()) +
                          " bytes and the buffer room for " + std::to_string(capacity) +
                          " with the terminating zero");
  std::memcpy(out, value.data(), value.size());
  out[value.size()] = '\0';
}

// The kinds that may be read or written as a double.
bool IsNumberKind(ValueKind kind) {
  return kind == ValueKind::kInteger || kind == ValueKind::kReal ||
         kind == ValueKind::kDecimal;
}

}  // namespace

}  // namespace q9dos

// The C entry points are global and reach the library through its namespace.
using namespace q9dos;

extern "C" {

int q9dos_clear_record(const q9dos_layout* layout, uint8_t* record) {
  return Guarded([&] {
    const ApiLayout& l = CheckedLayout(layout);
    RequireNonNull(record, "the record");
    // Clears the whole record through its layout; no column is involved, so only the layout and
    // record are checked.
    l.records.Clear(record);
    return 0;
  });
}

int q9dos_get_text(const q9dos_layout* layout, const uint8_t* record, size_t column,
                   char* text, size_t capacity, size_t* length) {
  return Guarded([&] {
    FieldAccess field = Access(layout, record, column);
    // With capacity 0 a null buffer is allowed and Deliver always fails with 122 after setting
    // `length`, which lets a caller ask for the size first.
    if (capacity != 0) RequireNonNull(text, "the text buffer");
    // Text is decoded from the whole record by column number through the layout, not from
    // `field.bytes`.
    Deliver(field.layout.records.Decode(column, record), field.column, text, capacity,
            length);
    return 0;
  });
}

int q9dos_set_text(const q9dos_layout* layout, uint8_t* record, size_t column,
                   const char* text) {
  return Guarded([&] {
    FieldAccess field = Access(layout, record, column);
    RequireNonNull(text, "the text");
    // Only text input is given the layout's character encoding; the numeric setters write without
    // it.
    const std::string why =
        WriteFieldInput(field.column.field, FieldInput::Text(text),
                        record + field.column.offset, field.layout.records.Encoding());
    if (!why.empty()) Refuse(field.column, why);
    return 0;
  });
}

int q9dos_get_int64(const q9dos_layout* layout, const uint8_t* record, size_t column,
                    int64_t* value) {
  return Guarded([&] {
    FieldAccess field = Access(layout, record, column);
    RequireNonNull(value, "the value");
    // Checked before reading, so an unsuitable field gives a parameter error, not a data error.
    if (!HoldsWholeUnits(field.column.field)) WrongKind(field.column, "an integer");
    int64_t units;
    const ReadStatus status = ReadUnits(field.column.field, field.bytes, &units);
    // On any status but kValue the call fails and `*value` is left as it was.
    if (status != ReadStatus::kValue) Refuse(field.column, ReadProblem(status));
    *value = units;
    return 0;
  });
}

int q9dos_set_int64(const q9dos_layout* layout, uint8_t* record, size_t column,
                    int64_t value) {
  return Guarded([&] {
    FieldAccess field = Access(layout, record, column);
    if (!HoldsWholeUnits(field.column.field)) WrongKind(field.column, "an integer");
    const std::string why = WriteFieldInput(
        field.column.field, FieldInput::Integer(value), record + field.column.offset);
    if (!why.empty()) Refuse(field.column, why);
    return 0;
  });
}

int q9dos_get_double(const q9dos_layout* layout, const uint8_t* record, size_t column,
                     double* value) {
  return Guarded([&] {
    FieldAccess field = Access(layout, record, column);
    RequireNonNull(value, "the value");
    // Integer, real and decimal fields all read as a double.
    if (!IsNumberKind(ValueKindOf(field.column.field)))
      WrongKind(field.column, "a number");
    double number;
    const ReadStatus status = ReadDouble(field.column.field, field.bytes, &number);
    if (status != ReadStatus::kValue) Refuse(field.column, ReadProblem(status));
    *value = number;
    return 0;
  });
}

int q9dos_set_double(const q9dos_layout* layout, uint8_t* record, size_t column,
                     double value) {
  return Guarded([&] {
    FieldAccess field = Access(layout, record, column);
    if (!IsNumberKind(ValueKindOf(field.column.field)))
      WrongKind(field.column, "a number");
    // The field's writer decides whether the real fits; its refusal text becomes the error
    // message.
    const std::string why = WriteFieldInput(field.column.field, FieldInput::Real(value),
                                            record + field.column.offset);
    if (!why.empty()) Refuse(field.column, why);
    return 0;
  });
}

int q9dos_get_decimal(const q9dos_layout* layout, const uint8_t* record, size_t column,
                      char* digits, size_t capacity, int32_t* scale) {
  return Guarded([&] {
    FieldAccess field = Access(layout, record, column);
    RequireNonNull(scale, "the scale");
    if (capacity != 0) RequireNonNull(digits, "the digits buffer");
    const ValueKind kind = ValueKindOf(field.column.field);
    // Integer fields also answer as digits with a scale.
    if (kind != ValueKind::kDecimal && kind != ValueKind::kInteger)
      WrongKind(field.column, "a decimal");
    DecimalDigits value;
    if (!ReadDecimalDigits(field.column.field, field.bytes, &value))
      Refuse(field.column, ReadProblem(ReadStatus::kInvalidBytes));
    // No length pointer is passed, so a too-small digits buffer fails without reporting the size
    // needed; `*scale` is written only after the digits fit.
    Deliver(value.digits, field.column, digits, capacity, nullptr);
    *scale = value.scale;
    return 0;
  });
}

int q9dos_set_decimal(const q9dos_layout* layout, uint8_t* record, size_t column,
                      const char* digits, int32_t scale) {
  return Guarded([&] {
    FieldAccess field = Access(layout, record, column);
    RequireNonNull(digits, "the digits");
    const ValueKind kind = ValueKindOf(field.column.field);
    if (kind != ValueKind::kDecimal && kind != ValueKind::kInteger)
      WrongKind(field.column, "a decimal");
    // The digits and scale are handed to the field's writer as given; any refusal it returns is
    // reported with the field's name.
    const std::string why = WriteDecimalDigits(field.column.field, digits, scale,
                                               record + field.column.offset);
    if (!why.empty()) Refuse(field.column, why);
    return 0;
  });
}

int q9dos_get_bytes(const q9dos_layout* layout, const uint8_t* record, size_t column,
                    uint8_t* bytes, size_t capacity, size_t* length) {
  return Guarded([&] {
    FieldAccess field = Access(layout, record, column);
    // The raw stored bytes, without decoding and without a terminating zero.
    const uint32_t size = field.column.field.elem_size;
    if (length != nullptr) *length = size;
    // Unlike Deliver, a capacity equal to the size is enough, because nothing is appended.
    if (capacity < size)
      throw RecordError(kErrInsufficientBuffer, "field " + field.column.name +
                                                    ": it has " + std::to_string(size) +
                                                    " bytes and the buffer room for " +
                                                    std::to_string(capacity));
    // A zero-sized field needs no buffer, so a null `bytes` is accepted only then.
    if (size != 0) RequireNonNull(bytes, "the bytes buffer");
    std::memcpy(bytes, field.bytes, size);
    return 0;
  });
}

}  // extern "C"
