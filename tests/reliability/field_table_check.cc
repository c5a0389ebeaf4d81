/*
 * Turns fuzz input into a class descriptor, builds a declaration's control block from it through
 * the driver, then checks the field table the driver made, its property answers, and that dropping
 * the block frees all driver memory. DecodeDescriptor either takes the raw bytes or builds a valid
 * descriptor with BuildChosenDescriptor and patches it. CheckFieldTableInput resets the host and
 * the scratch buffer before and after the run, so OutstandingBlocks compares only this run's
 * allocations. CheckTable runs only when the build answered 0; the out-of-range queries run for
 * any block that exists.
 */
#include "tests/reliability/field_table_check.h"

#include <algorithm>
#include <cstring>

#include "driver/base/scratch_buffer.h"
#include "driver/props/property_numbers.h"
#include "host/driver_entry.h"
#include "host/host_errors.h"
#include "host/opcodes.h"
#include "runtime/api/host_api.h"
#include "runtime/records/byte_coding.h"
#include "runtime/records/class_descriptor_builder.h"
#include "runtime/records/class_descriptor_format.h"
#include "runtime/records/field_types.h"
#include "runtime/testing/allocation_faults.h"
#include "tests/support/decl_fixture.h"

namespace q9dos {

namespace {

// A valid descriptor chosen by the first bytes of `in`; `used` tells how
// many bytes the choice took.
std::vector<uint8_t> BuildChosenDescriptor(const uint8_t* in, size_t size, size_t* used) {
  ClassDescriptorBuilder b;
  size_t at = 0;
  // One to eight fields, from the first byte mod 8 plus one; a first byte of 0x0A gives three.
  const size_t count = size > 0 ? in[at++] % 8 + 1 : 1;
  int open_groups = 0;
  // Each field takes two bytes (kind, amount), and the loop stops when fewer than two remain, so
  // `count` is only an upper bound; empty input builds no field at all.
  for (size_t n = 0; n < count && at + 1 < size; ++n, at += 2) {
    const uint8_t kind = in[at];
    // From 1 to 40; a byte of 85 gives 85 % 40 + 1 = 6.
    const uint32_t amount = in[at + 1] % 40 + 1;
    const std::string name = "F" + std::to_string(n);
    switch (kind % 9) {
      case 0:
        b.Field(name, kTypeLong);
        break;
      case 1:
        b.Field(name, kTypeString, amount).TypeText("@S" + name);
        break;
      case 2:
        // With an amount of 6 the arguments are 7 and 1; the second is always 1 to 31 and the
        // third 0 to 4.
        b.Decimal(name, amount % 31 + 1, amount % 5);
        break;
      case 3:
        b.BeginGroup(name);
        ++open_groups;
        break;
      case 4:
        // Only a group opened here is closed, so the nesting stays valid; with none open, a byte
        // field takes the slot.
        if (open_groups > 0) {
          b.EndGroup();
          --open_groups;
        } else {
          b.Field(name, kTypeByte);
        }
        break;
      case 5:
        b.Field(name, kTypeReal8).Dims({amount % 4 + 1, 2});
        break;
      case 6:
        b.Field(name, kTypeShort).At(amount % 8);
        break;
      case 7:
        b.Field(name, kTypeBinary, amount).Label("L" + name);
        break;
      default:
        b.Field(name, kTypeZString, amount).DescText("text");
        break;
    }
  }
  while (open_groups-- > 0) b.EndGroup();
  *used = std::min(at, size);
  return b.Build();
}

// The descriptor's record size, 0 when it has no header.
uint32_t DescriptorRecordSize(const std::vector<uint8_t>& desc) {
  // DecodeDescriptor always pads to a full header, so its output reaches the read.
  return desc.size() >= kDescHeaderSize ? LoadU32(&desc[kDescRecordSizeAt]) : 0;
}

// The index is the only numeric argument and goes through intptr_t, so -1 stays -1; the property
// number goes as text.
std::string Answer(HostFile& file, int32_t property, int32_t index, int* error) {
  const CallResult r =
      file.Call(OP_GET_PROP, {static_cast<uintptr_t>(static_cast<intptr_t>(index))},
                {std::to_string(property)});
  *error = r.error;
  return r.has_text ? r.text : "";
}

// Checks every entry of a table the driver accepted, and its answers.
std::string CheckTable(HostFile& file, uint32_t record_size) {
  const Drv_FCB* fcb = file.Fcb();
  const uint32_t count = fcb->field_count;
  // A nonzero count with a null table would make the loop read through null.
  if (count > 0 && fcb->fields == nullptr) return "fields counted, no table";
  // Property queries use 1-based indexes while the table is 0-based, hence `i - 1`.
  for (uint32_t i = 1; i <= count; ++i) {
    const FieldInfo entry = fcb->fields[i - 1];
    const std::string at = "field " + std::to_string(i) + ": ";
    if (entry.field_index != static_cast<int32_t>(i - 1)) return at + "wrong field_index";
    if (entry.name == nullptr) return at + "no name";
    // Widening to 64 bits keeps the sum from wrapping, so a large offset cannot pass the bound.
    if (uint64_t{entry.offset} + entry.size > record_size)
      return at + "lies outside the record";
    if (entry.elements != 0 && entry.size % entry.elements != 0)
      return at + "size not a multiple of its elements";
    // The overlaid index must lie between 0 and the entry's own 1-based index.
    if (entry.overlaid < 0 || entry.overlaid > static_cast<int32_t>(i))
      return at + "overlays a later field";
    // A group at entry i of five may have at most 5 - i members.
    if (entry.type == kTypeGroup &&
        (entry.group_count < 0 || static_cast<uint32_t>(entry.group_count) > count - i))
      return at + "group has more members than follow it";
    if (entry.desc_text != nullptr && std::strlen(entry.desc_text) > 100)
      return at + "descriptor text longer than its room";
    int error = 0;
    const std::string size = Answer(file, kPropSize, static_cast<int32_t>(i), &error);
    if (error != 0 || size != std::to_string(static_cast<int32_t>(entry.size)))
      return at + "size answered " + size + " error " + std::to_string(error);
    const std::string elements =
        Answer(file, kPropElements, static_cast<int32_t>(i), &error);
    // Fields with 0 or 1 elements must answer 0.
    const int32_t want_elements =
        entry.elements > 1 ? static_cast<int32_t>(entry.elements) : 0;
    if (error != 0 || elements != std::to_string(want_elements))
      return at + "elements answered " + elements;
  }
  return "";
}

// Answers a build may give; any other error fails the input.
bool IsBuildResult(int error) {
  return error == 0 || error == kErrBadGroupNesting || error == kErrFieldType ||
         error == kErrNotEnoughMemory;
}

}  // namespace

std::vector<uint8_t> DecodeDescriptor(const uint8_t* data, size_t size) {
  std::vector<uint8_t> desc;
  // Bit 0 of byte 2 picks the builder path, which reads from byte 3 on.
  if (size > 3 && (data[2] & 1) != 0) {
    size_t used = 0;
    desc = BuildChosenDescriptor(data + 3, size - 3, &used);
    // Each remaining pair sets one byte; the pair (37, 0x7F) on a 30-byte descriptor sets byte 7.
    for (size_t at = 3 + used; at + 1 < size && !desc.empty(); at += 2)
      desc[data[at] % desc.size()] = data[at + 1];
  } else if (size > 3) {
    desc.assign(data + 3, data + size);
  }
  // Short inputs are padded with zeros, so every header field can be read.
  if (desc.size() < kDescHeaderSize) desc.resize(kDescHeaderSize, 0);
  const uint32_t total = LoadU32(&desc[kDescTotalLengthAt]);
  // The total length is kept within the bytes given.
  if (total > desc.size())
    StoreU32(&desc[kDescTotalLengthAt], static_cast<uint32_t>(desc.size()));
  return desc;
}

std::string CheckFieldTableInput(const uint8_t* data, size_t size) {
  // Resetting before taking the count keeps earlier leftovers out of the comparison.
  DeclFixture::ResetHost();
  ReleaseScratchBuffer();
  const int64_t blocks = OutstandingBlocks();
  std::string failure;
  {
    FileDeclaration d;
    d.name = "FIELDS.DAT";
    d.record_len = size >= 2 ? LoadU16(data) : 0;
    d.class_desc = DecodeDescriptor(data, size);
    const uint32_t record_size = DescriptorRecordSize(d.class_desc);
    // The block's scope closes before the second reset, so its memory is released before blocks
    // are counted.
    HostFile file(&DOS, d);
    const CallResult built = file.Call(OP_NOOP_92);
    if (!IsBuildResult(built.error)) {
      failure = "building the block answered " + built.Message();
    } else if (file.Fcb() == nullptr) {
      // A block whose building failed is dropped with the call.
      if (built.error == 0) failure = "no control block";
    } else {
      file.Fcb()->status |= kStatusMarked;  // queries read this very table
      if (built.error == 0) failure = CheckTable(file, record_size);
      // Indexes beyond the table get no answer, never a read outside it.
      int error = 0;
      // Answers and errors for these indexes are not checked: each call must only complete.
      for (int32_t index :
           {0, -1, 0x7FFFFFFF, static_cast<int32_t>(file.Fcb()->field_count + 1)}) {
        Answer(file, kPropSize, index, &error);
        Answer(file, kPropName, index, &error);
      }
      file.Fcb()->status &= ~kStatusMarked;
    }
  }
  ReleaseScratchBuffer();
  DeclFixture::ResetHost();
  // Compared after the reset, so blocks that the reset frees count as freed.
  if (failure.empty() && OutstandingBlocks() != blocks)
    failure = "driver memory left behind after the block was dropped";
  return failure;
}

}  // namespace q9dos
