/*
 * Installs the hooks through which every driver service call reaches the test helpers. Called
 * hands each call to the helper for its kind and then to any hooks that were in force before.
 * CheckState lets those earlier hooks answer first and gives AnswerStateCheck the final word.
 * WatchServiceCalls installs the hooks once and keeps the earlier table in `g_outer`.
 */
#include "runtime/testing/service_watch.h"

namespace q9dos {

namespace {

const ServiceHooks* g_outer = nullptr;  // the hooks in force before the watch

void Called(const ServiceCall& call) {
  switch (call.kind) {
    case ServiceCall::kThreadedOpen:
    case ServiceCall::kThreadedClose:
    case ServiceCall::kActivate:
    case ServiceCall::kDeactivate:
    case ServiceCall::kCheckState:
    case ServiceCall::kUpdateState:
      NoteBookkeepingCall(call);
      break;
    case ServiceCall::kModuleStart:
    case ServiceCall::kModuleStop:
    case ServiceCall::kInit:
      NoteModuleCall(call);
      break;
    case ServiceCall::kPushString:
    case ServiceCall::kPopString:
    case ServiceCall::kStackHeap:
      NoteStringCall(call);
      break;
  }
  // Earlier hooks are told after the test helpers have noted the call.
  if (g_outer != nullptr && g_outer->called != nullptr) g_outer->called(call);
}

int32_t CheckState(const Drv_FCB* fcb, int32_t opcode, int32_t answer) {
  if (g_outer != nullptr && g_outer->check_state != nullptr) {
    // The earlier hook's answer replaces the incoming one before AnswerStateCheck sees it.
    answer = g_outer->check_state(fcb, opcode, answer);
  }
  return AnswerStateCheck(answer);
}

constexpr ServiceHooks kWatch = {sizeof(ServiceHooks), Called, CheckState};

}  // namespace

bool WatchServiceCalls() {
  // A function-local static runs the lambda once, even when several files call this during static
  // initialisation.
  static const bool watching = [] {
    g_outer = SetServiceHooks(&kWatch);
    return true;
  }();
  return watching;
}

}  // namespace q9dos
