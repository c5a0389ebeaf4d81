/*
 * Keeps the texts and the record buffer of a FileDecl in the fixture's own members and points the
 * declaration's fields at them, so each setter both stores a value and points the declaration at
 * it again. Call hands the declaration and a zero-padded argument block to DOS. The destructor
 * frees the control block that the driver attached.
 */
#include "tests/support/decl_fixture.h"

#include <algorithm>

#include "driver/fcb/control_block.h"
#include "host/driver_entry.h"
#include "host/driver_services.h"
#include "runtime/services/error_state.h"
#include "runtime/testing/bookkeeping_log.h"
#include "runtime/testing/string_stack_watch.h"

namespace q9dos {

namespace {
// The argument block is never shorter than this, so a call given fewer arguments still finds zeros
// in the slots after them.
constexpr size_t kArgumentSlots = 8;
}

DeclFixture::DeclFixture() {
  SetName("data.dos");
  SetOptions("");
  SetOwner("");
  SetRecordLength(16);
}

DeclFixture::~DeclFixture() {
  // Only a declaration that has been given a control block has one to free.
  if (decl_.fcb != nullptr) DestroyFcb(&decl_);
}

// The FileDecl is byte-packed: its fields are assigned, never reached
// through pointers, which would be misaligned.
int32_t DeclFixture::KeepText(std::string* store, const std::string& text,
                              int32_t length) {
  *store = text;
  // kOwnLength (-100) picks the text's own size; any other value, such as -1, -2 or a deliberately
  // wrong count, is declared as given. With "data.dos" and kOwnLength, 8 is declared.
  return length == kOwnLength ? static_cast<int32_t>(text.size()) : length;
}

void DeclFixture::SetName(const std::string& text, int32_t length) {
  decl_.name_len = KeepText(&name_, text, length);
  // c_str is taken after the assignment because assigning to the string may move its storage.
  decl_.name = name_.c_str();
}

void DeclFixture::SetOptions(const std::string& text, int32_t length) {
  decl_.options_len = KeepText(&options_, text, length);
  decl_.options = options_.c_str();
}

void DeclFixture::SetOwner(const std::string& text, int32_t length) {
  decl_.owner_len = KeepText(&owner_, text, length);
  decl_.owner = owner_.c_str();
}

void DeclFixture::SetRecordLength(uint32_t length) {
  // The buffer never exceeds what a stored record may be; longer lengths
  // are for declarations the driver refuses before touching the buffer.
  record_.assign(std::min<uint32_t>(length, 65535) + 1, 0);
  decl_.record = record_.data();
  decl_.record_len = length;
}

void DeclFixture::Push(const std::string& text) {
  Qor$PushString(text.data(), static_cast<uint32_t>(text.size()));
}

uintptr_t DeclFixture::Call(int32_t opcode, std::initializer_list<uintptr_t> args) {
  // Three arguments give eight slots: three set and five zero. Ten arguments give ten slots.
  std::vector<uintptr_t> block(std::max(kArgumentSlots, args.size()), 0);
  std::copy(args.begin(), args.end(), block.begin());
  return DOS(opcode, &decl_, block.data());
}

int32_t DeclFixture::Error() { return HostError(); }
FileDecl* DeclFixture::ErrorFile() { return HostErrorFile(); }

void DeclFixture::ResetHost() {
  Qor$clearerror();
  ClearStringStack();
  ClearBookkeepingLog();
}

}  // namespace q9dos
