#include "runtime/api/host_api.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <utility>

#include "host/driver_services.h"
#include "host/opcodes.h"
#include "runtime/records/class_descriptor_builder.h"
#include "runtime/records/descriptor_walker.h"
#include "runtime/services/error_state.h"
#include "runtime/services/errors.h"
#include "runtime/services/string_stack.h"

namespace q9dos {

std::string CallResult::Message() const {
  return error == 0 ? std::string() : DescribeHostError(error);
}

int32_t OpcodeByName(const std::string& name) {
  std::string wanted;
  for (char c : name) wanted += static_cast<char>(toupper(static_cast<unsigned char>(c)));
  if (wanted.rfind("OP_", 0) != 0) wanted = "OP_" + wanted;
  for (int32_t code = 0; code < 256; ++code) {
    const char* known = OpcodeName(code);
    if (known != nullptr && wanted == known) return code;
  }
  return -1;
}

namespace {

// A descriptor's record size beyond which the buffer does not grow: far
// above any record a driver takes (at most 64 KiB), yet never the gigabytes
// that a damaged descriptor may state.
constexpr size_t kMaxDescribedRecord = size_t{1} << 20;

// Clearing and converting a record follow its class descriptor, which may
// state a longer record than the declaration: the buffer holds both, so that
// neither writes past it.
size_t RecordBufferSize(const FileDeclaration& declaration) {
  size_t size = std::max<uint32_t>(declaration.record_len, 1);
  DescriptorWalker walker;
  if (!declaration.class_desc.empty() &&
      walker.Open(declaration.class_desc.data(), declaration.class_desc.size()) ==
          nullptr) {
    size = std::max<size_t>(size,
                            std::min<size_t>(walker.record_size(), kMaxDescribedRecord));
  }
  return size;
}

}  // namespace

HostFile::HostFile(DosEntryPoint dos, FileDeclaration declaration)
    : dos_(dos), declaration_(std::move(declaration)) {
  name_text_ = declaration_.name;
  if (declaration_.name_convention == kTextLengthPrefixed)
    name_text_.insert(name_text_.begin(),
                      static_cast<char>(std::min<size_t>(name_text_.size(), 255)));
  record_.assign(RecordBufferSize(declaration_), 0);
  if (declaration_.class_desc.empty())
    declaration_.class_desc =
        ClassDescriptorBuilder().RecordSize(declaration_.record_len).Build();

  decl_.name = name_text_.c_str();
  decl_.name_len = declaration_.name_convention == kTextZeroTerminated ||
                           declaration_.name_convention == kTextLengthPrefixed
                       ? declaration_.name_convention
                       : static_cast<int32_t>(name_text_.size());
  decl_.options = declaration_.options.c_str();
  decl_.options_len = kTextZeroTerminated;
  decl_.owner = declaration_.owner.c_str();
  decl_.owner_len = kTextZeroTerminated;
  decl_.attributes = declaration_.attributes;
  decl_.record_len = declaration_.record_len;
  decl_.class_desc =
      declaration_.class_desc.empty() ? nullptr : declaration_.class_desc.data();
  decl_.record = record_.data();
}

HostFile::~HostFile() {
  if (decl_.fcb != nullptr && (decl_.fcb->status & kStatusOpen) != 0) Call(OP_CLOSE);
  if (decl_.fcb != nullptr) {
    decl_.fcb->call_flags |= kCallDestroy;
    Call(OP_NOOP_92);
  }
}

// The driver may read a few slots past the arguments an operation takes;
// short blocks live on the stack, so a call costs no allocation.
constexpr size_t kInlineSlots = 8;

CallResult HostFile::Call(int32_t opcode, const std::vector<uintptr_t>& args,
                          const std::vector<std::string>& strings) {
  const size_t depth = StringsOnStack();
  for (auto s = strings.rbegin(); s != strings.rend(); ++s)
    Qor$PushString(s->data(), static_cast<uint32_t>(s->size()));
  uintptr_t inline_slots[kInlineSlots] = {};
  if (args.size() <= kInlineSlots) {
    std::copy(args.begin(), args.end(), inline_slots);
    return RunDriver(opcode, inline_slots, depth);
  }
  std::vector<uintptr_t> long_slots = args;
  return RunDriver(opcode, long_slots.data(), depth);
}

CallResult HostFile::Call(int32_t opcode) {
  uintptr_t slots[kInlineSlots] = {};
  return RunDriver(opcode, slots, StringsOnStack());
}

CallResult HostFile::RunDriver(int32_t opcode, uintptr_t* slots, size_t depth) {
  Qor$clearerror();
  CallResult result;
  result.value = dos_(opcode, &decl_, slots);
  result.error = HostError();
  // Mostly the driver leaves the stack as it found it: one look suffices.
  if (StringsOnStack() > depth) {
    result.has_text = true;
    result.text = PopTopString();
    while (StringsOnStack() > depth) PopTopString();
  }
  return result;
}

std::string HostFile::RecordBytes() const {
  return std::string(reinterpret_cast<const char*>(record_.data()), decl_.record_len);
}

void HostFile::SetRecord(const std::string& bytes) {
  memcpy(record_.data(), bytes.data(), std::min<size_t>(bytes.size(), decl_.record_len));
}

}  // namespace q9dos
