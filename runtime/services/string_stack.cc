#include "runtime/services/string_stack.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "runtime/platform/hot_thread_local.h"
#include "runtime/services/service_hooks.h"

namespace q9dos {

namespace {

struct StackedString {
  std::string bytes;
  bool is_null = false;
  bool heap = false;
};

std::vector<StackedString>& Stack() {
  thread_local std::vector<StackedString> stack;
  return stack;
}

// The size of the thread's stack, kept beside it: the host API reads it
// around every call of a driver, and most calls push or pop nothing.
Q9_HOT_THREAD_LOCAL thread_local size_t t_depth = 0;

// Keeps the depth and tells the hooks in force of a call that changed the
// stack.
void Changed(const std::vector<StackedString>& stack, ServiceCall::Kind kind) {
  t_depth = stack.size();
  if (g_service_hooks == nullptr) return;
  ServiceCall call{};
  call.kind = kind;
  call.strings = static_cast<uint32_t>(stack.size());
  call.top_marked = !stack.empty() && stack.back().heap;
  NoteServiceCall(call);
}

// Takes the top string off a stack that holds one.
StackedString TakeTop(std::vector<StackedString>& stack) {
  StackedString top = std::move(stack.back());
  stack.pop_back();
  Changed(stack, ServiceCall::kPopString);
  return top;
}

}  // namespace

size_t StringsOnStack() { return t_depth; }

std::string PopTopString() {
  auto& stack = Stack();
  if (stack.empty()) return std::string();
  return TakeTop(stack).bytes;
}

extern "C" {

void Qor$PushString(const void* text, uint32_t length) {
  StackedString entry;
  if (text == nullptr) {
    entry.is_null = true;
  } else {
    entry.bytes.assign(static_cast<const char*>(text), length);
  }
  auto& stack = Stack();
  stack.push_back(std::move(entry));
  Changed(stack, ServiceCall::kPushString);
}

uint32_t Qor$PopString(void* buffer, uint32_t size) {
  auto& stack = Stack();
  if (stack.empty()) return 0;
  const std::string top = TakeTop(stack).bytes;
  if (buffer == nullptr) return 0;
  const uint32_t stored = top.size() < size ? static_cast<uint32_t>(top.size()) : size;
  std::memcpy(buffer, top.data(), stored);
  std::memset(static_cast<char*>(buffer) + stored, 0, size - stored);
  return stored;
}

void Qor$PopTemp(CountedString* slot) {
  if (slot == nullptr) return;
  slot->text = nullptr;
  slot->length = 0;
  auto& stack = Stack();
  if (stack.empty()) return;
  const StackedString top = TakeTop(stack);
  if (top.is_null) return;
  char* copy = static_cast<char*>(std::malloc(top.bytes.size() + 1));
  if (copy == nullptr) return;
  std::memcpy(copy, top.bytes.data(), top.bytes.size());
  copy[top.bytes.size()] = '\0';
  slot->text = copy;
  slot->length = static_cast<uint32_t>(top.bytes.size());
}

void Qor$freestr(CountedString* slot) {
  if (slot == nullptr) return;
  std::free(slot->text);
  slot->text = nullptr;
  slot->length = 0;
}

void Qor$StackHeap() {
  auto& stack = Stack();
  if (stack.empty()) return;
  stack.back().heap = true;
  Changed(stack, ServiceCall::kStackHeap);
}

}  // extern "C"

}  // namespace q9dos
