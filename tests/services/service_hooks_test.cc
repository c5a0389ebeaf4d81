// Hooks in force see the calls of the stateful services as they happened
// and may answer the state check; the hooks put in force before them (the
// tests' own watch) keep working, as every hook here passes calls on.
#include "runtime/services/service_hooks.h"

#include <gtest/gtest.h>

#include <iterator>
#include <vector>

#include "host/driver_services.h"
#include "host/host_errors.h"
#include "runtime/testing/bookkeeping_log.h"

namespace q9dos {

namespace {

// These opcodes are passed to the state services and are expected back unchanged in the recorded
// calls.
constexpr int32_t kNext = 24, kOpen = 25;

// Puts hooks in force for its scope that record every call and, while
// `overrides` is set, answer every state check with `given_answer`.
class RecordingHooks {
 public:
  // Clears the record and installs kHooks, keeping the hooks that were in force so they still get
  // each call and are put back when the scope ends.
  RecordingHooks() {
    calls.clear();
    previous_ = SetServiceHooks(&kHooks);
  }
  ~RecordingHooks() { SetServiceHooks(previous_); }

  // The members are static because the hook table holds plain function pointers, which cannot
  // carry an object.
  static std::vector<ServiceCall> calls;
  static bool overrides;
  static int32_t given_answer;

 private:
  static void Called(const ServiceCall& call) {
    calls.push_back(call);
    if (previous_ != nullptr && previous_->called != nullptr) previous_->called(call);
  }
  // The previous hooks answer first and this one answers last, so while overrides is set,
  // given_answer wins over both the runtime and any earlier hooks.
  static int32_t CheckState(const Drv_FCB* fcb, int32_t opcode, int32_t answer) {
    if (previous_ != nullptr && previous_->check_state != nullptr)
      answer = previous_->check_state(fcb, opcode, answer);
    return overrides ? given_answer : answer;
  }
  // As with the module descriptor, the first field is the size of the table.
  static constexpr ServiceHooks kHooks = {sizeof(ServiceHooks), Called, CheckState};
  static const ServiceHooks* previous_;
};
std::vector<ServiceCall> RecordingHooks::calls;
bool RecordingHooks::overrides = false;
int32_t RecordingHooks::given_answer = 0;
const ServiceHooks* RecordingHooks::previous_ = nullptr;

void Step1(int) {}
// A single module entry gives __sysinit something to start.
const ModuleInitEntry kEntries[] = {{1, Step1, Step1}};

TEST(ServiceHooks, SeeEachCallWithTheStateItLeft) {
  FileDecl decl{};
  Drv_FCB fcb{};
  const ModuleDescriptor module = {sizeof(ModuleDescriptor), std::begin(kEntries),
                                   std::end(kEntries)};
  RecordingHooks hooks;
  Qor$ThreadedFileOpen(&decl);
  Qor$activate_drv(&decl, 0x42, 0, 0, 1, 1, 0);
  // fcb was never opened, so the runtime answers the state check with kErrFileNotOpen, which the
  // record carries as its error.
  drv_check_state(&fcb, nullptr, kNext, nullptr, 0);
  drv_update_state(&fcb, nullptr, kOpen, 0, 1);
  Qor$deactivate_drv(&decl);
  // The same handle is started twice; the refused second start is still reported, together with
  // its error.
  ASSERT_EQ(__sysinit(&module, 0x5150), 0);
  EXPECT_EQ(__sysinit(&module, 0x5150), kErrAlreadyExists);
  __systerm(0x5150);
  __systerm(0x5150);  // no longer started: not reported
  Qor$init();
  Qor$PushString("a", 1);
  Qor$PushString("b", 1);
  Qor$StackHeap();
  CountedString slot{};
  for (int pop = 0; pop < 3; ++pop) {  // the third finds the stack empty
    Qor$PopTemp(&slot);
    Qor$freestr(&slot);
  }
  Qor$StackHeap();  // empty: not reported

  using C = ServiceCall;
  // Fields that a call does not fill stay zero. strings is the stack depth after the call, and
  // top_marked tells whether Qor$StackHeap marked the top. The calls to Qor$freestr and the pop on
  // an empty stack add no entries.
  const struct {
    C::Kind kind;
    const void* subject;
    uintptr_t handle;
    int32_t opcode, error, created;
    uint32_t strings;
    bool top_marked;
    const char* why;
  } kExpected[] = {
      {C::kThreadedOpen, &decl, 0, 0, 0, 0, 0, false, "file open"},
      {C::kActivate, &decl, 0, 0x42, 0, 0, 0, false, "the mode as opcode"},
      {C::kCheckState, &fcb, 0, kNext, kErrFileNotOpen, 0, 0, false,
       "the runtime's answer"},
      {C::kUpdateState, &fcb, 0, kOpen, 0, 1, 0, false, "created passed on"},
      {C::kDeactivate, &decl, 0, 0, 0, 0, 0, false, "deactivate"},
      {C::kModuleStart, nullptr, 0x5150, 0, 0, 0, 0, false, "started"},
      {C::kModuleStart, nullptr, 0x5150, 0, kErrAlreadyExists, 0, 0, false,
       "a refused start, with its answer"},
      {C::kModuleStop, nullptr, 0x5150, 0, 0, 0, 0, false, "one stop only"},
      {C::kInit, nullptr, 0, 0, 0, 0, 0, false, "Qor$init"},
      {C::kPushString, nullptr, 0, 0, 0, 0, 1, false, "first push"},
      {C::kPushString, nullptr, 0, 0, 0, 0, 2, false, "second push"},
      {C::kStackHeap, nullptr, 0, 0, 0, 0, 2, true, "top marked"},
      {C::kPopString, nullptr, 0, 0, 0, 0, 1, false, "new top unmarked"},
      {C::kPopString, nullptr, 0, 0, 0, 0, 0, false, "stack empty"},
  };
  const auto& calls = RecordingHooks::calls;
  // The size is checked first, so a missing or extra call fails before the loop compares entries
  // that are out of step.
  ASSERT_EQ(calls.size(), std::size(kExpected));
  for (size_t i = 0; i < calls.size(); ++i) {
    const auto& want = kExpected[i];
    SCOPED_TRACE(want.why);
    EXPECT_EQ(calls[i].kind, want.kind);
    EXPECT_EQ(calls[i].subject, want.subject);
    EXPECT_EQ(calls[i].handle, want.handle);
    EXPECT_EQ(calls[i].opcode, want.opcode);
    EXPECT_EQ(calls[i].error, want.error);
    EXPECT_EQ(calls[i].created, want.created);
    EXPECT_EQ(calls[i].strings, want.strings);
    EXPECT_EQ(calls[i].top_marked, want.top_marked);
  }
}

TEST(ServiceHooks, AnswerTheStateCheckAndTheCallIsStillRemembered) {
  Drv_FCB fcb{};
  ClearBookkeepingLog();
  {
    RecordingHooks hooks;
    RecordingHooks::overrides = true;
    RecordingHooks::given_answer = -1;
    EXPECT_EQ(drv_check_state(&fcb, nullptr, kNext, nullptr, 0), -1)
        << "the hooks' answer, not the runtime's 91";
    RecordingHooks::overrides = false;
  }
  // The check still left kCallRemember in the call flags of the fcb, so the override changed only
  // the answer.
  EXPECT_EQ(uint32_t{fcb.call_flags}, kCallRemember);
  ASSERT_EQ(BookkeepingLog().size(), 1u) << "the watch saw the call too";
  // The watch logged the answer the caller got, -1, not the runtime's own answer.
  EXPECT_EQ(BookkeepingLog()[0].error, -1);
}

TEST(ServiceHooks, NullTakesThemOutOfForce) {
  RecordingHooks hooks;
  // Null takes the hooks out of force and returns the ones that were in force, here kHooks from
  // hooks.
  const ServiceHooks* recording = SetServiceHooks(nullptr);
  ASSERT_NE(recording, nullptr);
  Drv_FCB fcb{};
  EXPECT_EQ(drv_check_state(&fcb, nullptr, kNext, nullptr, 0), kErrFileNotOpen);
  Qor$init();
  // Putting kHooks back returns null, so nothing was in force in between; since calls stayed
  // empty, neither the check nor Qor$init reached the recorder.
  EXPECT_EQ(SetServiceHooks(recording), nullptr);
  EXPECT_TRUE(RecordingHooks::calls.empty());
}

}  // namespace

}  // namespace q9dos
