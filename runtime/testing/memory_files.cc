// MemoryFiles: the in-memory store behind a table of file services that logs
// every call and fires the fault plans. The table's entries are plain
// function pointers, so they reach the one instance in force through a
// module-wide pointer; only one MemoryFiles serves calls at a time (the last
// whose Services() was taken).
//
// Faults: a plan with an error and no short count fails the call before it
// has any effect, except that a failed close still frees the handle. With a
// short count, a read or write transfers at most that many bytes; with error
// 0 it then succeeds, otherwise it fails after the transfer: a torn write
// keeps the bytes written, advances the position and reports them in *put;
// a failed read reports 0 bytes and leaves the position where it was. A
// plan with error 0 and no short count lets the call run normally.
#include "runtime/testing/memory_files.h"

#include <limits>
#include <list>
#include <mutex>

#include "host/host_errors.h"
#include "runtime/testing/memory_store.h"

namespace q9dos {

namespace {

struct PlanEntry {
  FaultPlan plan;
  int seen = 0;  // matching calls so far
};

struct MemoryFilesState {
  MemoryStore store;
  std::vector<MemoryCall> calls;
  std::list<PlanEntry> plans;
  std::map<uint32_t, std::string> handle_names;
  int faults_fired = 0;
};

std::mutex g_mutex;
MemoryFilesState* g_active = nullptr;

constexpr uint32_t kNoLimit = std::numeric_limits<uint32_t>::max();

MemoryCall Call(FileService service, uint32_t handle, const char* name, uint32_t a = 0,
                uint32_t b = 0) {
  MemoryCall call;
  call.service = service;
  call.handle = handle;
  call.name = name != nullptr ? name : "";
  call.a = a;
  call.b = b;
  return call;
}

// The name a plan's `name` is compared with: the call's own, or the name the
// handle was opened under.
std::string NameOf(const MemoryFilesState& s, const MemoryCall& call) {
  if (!call.name.empty()) return call.name;
  auto it = s.handle_names.find(call.handle);
  return it == s.handle_names.end() ? std::string() : it->second;
}

bool Matches(const MemoryFilesState& s, const FaultPlan& plan, const MemoryCall& call) {
  if (plan.service && *plan.service != call.service) return false;
  if (plan.handle && *plan.handle != call.handle) return false;
  if (plan.name && *plan.name != NameOf(s, call)) return false;
  return !plan.match || plan.match(call);
}

// The plan that fails this call, or null.
const FaultPlan* Decide(MemoryFilesState& s, const MemoryCall& call) {
  for (PlanEntry& entry : s.plans) {
    FaultPlan& plan = entry.plan;
    if (!Matches(s, plan, call)) continue;
    ++entry.seen;
    if (entry.seen < plan.countdown) continue;
    if (plan.fired > 0 && !plan.persist) continue;
    ++plan.fired;
    ++s.faults_fired;
    return &plan;
  }
  return nullptr;
}

// Runs one call: decides a fault, performs `body` (given the fault, or null,
// and the log entry to complete) and logs the result.
template <typename Body>
int Serve(MemoryCall call, Body body) {
  std::lock_guard<std::mutex> guard(g_mutex);
  if (g_active == nullptr) return kErrGeneralFailure;
  MemoryFilesState& s = *g_active;
  const FaultPlan* fault = Decide(s, call);
  call.result = body(s, fault, call);
  s.calls.push_back(std::move(call));
  return s.calls.back().result;
}

bool FailsOutright(const FaultPlan* fault) {
  return fault != nullptr && fault->error != 0 && !fault->short_count;
}

int MemOpen(const char* name, uint32_t* handle, uint32_t mode) {
  MemoryCall call = Call(FileService::kOpen, 0, name, mode);
  return Serve(call, [&](MemoryFilesState& s, const FaultPlan* f, MemoryCall& logged) {
    if (FailsOutright(f)) return f->error;
    int rc = s.store.Open(name, mode, handle);
    if (rc == kErrNone) {
      logged.done = *handle;
      s.handle_names[*handle] = name;
    }
    return rc;
  });
}

int MemCreate(const char* name, uint32_t* handle, uint32_t attributes) {
  MemoryCall call = Call(FileService::kCreate, 0, name, attributes);
  return Serve(call, [&](MemoryFilesState& s, const FaultPlan* f, MemoryCall& logged) {
    if (FailsOutright(f)) return f->error;
    int rc = s.store.Create(name, handle);
    if (rc == kErrNone) {
      logged.done = *handle;
      s.handle_names[*handle] = name;
    }
    return rc;
  });
}

int MemClose(uint32_t handle) {
  return Serve(Call(FileService::kClose, handle, nullptr),
               [&](MemoryFilesState& s, const FaultPlan* f, MemoryCall&) {
                 s.handle_names.erase(handle);
                 int rc = s.store.Close(handle);
                 return FailsOutright(f) && rc == kErrNone ? f->error : rc;
               });
}

int MemRead(uint32_t handle, uint32_t count, void* buf, uint32_t* got) {
  return Serve(Call(FileService::kRead, handle, nullptr, count),
               [&](MemoryFilesState& s, const FaultPlan* f, MemoryCall& logged) {
                 if (FailsOutright(f)) {
                   if (got != nullptr) *got = 0;
                   return f->error;
                 }
                 const uint32_t limit = f && f->short_count ? *f->short_count : kNoLimit;
                 uint32_t before = 0;
                 s.store.GetPos(handle, &before);
                 int rc = s.store.Read(handle, count, buf, limit, got);
                 if (rc == kErrNone && f != nullptr && f->error != 0) {
                   s.store.Seek(handle, before, /*origin=*/0);
                   *got = 0;
                   return f->error;
                 }
                 if (rc == kErrNone) logged.done = *got;
                 return rc;
               });
}

int MemWrite(uint32_t handle, uint32_t count, const void* buf, uint32_t* put) {
  return Serve(Call(FileService::kWrite, handle, nullptr, count),
               [&](MemoryFilesState& s, const FaultPlan* f, MemoryCall& logged) {
                 if (FailsOutright(f)) {
                   if (put != nullptr) *put = 0;
                   return f->error;
                 }
                 const uint32_t limit = f && f->short_count ? *f->short_count : kNoLimit;
                 uint32_t before = 0;
                 s.store.GetPos(handle, &before);
                 logged.at = before;
                 int rc = s.store.Write(handle, count, buf, limit, put);
                 if (put != nullptr) {
                   logged.done = *put;
                   if (*put != 0) logged.data.assign(static_cast<const char*>(buf), *put);
                 }
                 if (rc == kErrNone && f != nullptr && f->error != 0) return f->error;
                 return rc;
               });
}

// The services that take a handle and at most two numbers and either fail
// outright or run.
template <typename Op>
int Simple(FileService service, uint32_t handle, uint32_t a, uint32_t b, Op op) {
  return Serve(Call(service, handle, nullptr, a, b),
               [&](MemoryFilesState& s, const FaultPlan* f, MemoryCall& logged) {
                 if (FailsOutright(f)) return f->error;
                 return op(s.store, logged);
               });
}

int MemSeek(uint32_t handle, uint32_t offset, uint32_t origin) {
  return Simple(FileService::kSeek, handle, offset, origin,
                [&](MemoryStore& store, MemoryCall& logged) {
                  int rc = store.Seek(handle, offset, origin);
                  store.GetPos(handle, &logged.done);
                  return rc;
                });
}

int MemCommit(uint32_t handle) {
  return Simple(FileService::kCommit, handle, 0, 0,
                [&](MemoryStore& store, MemoryCall&) { return store.Commit(handle); });
}

int MemRemove(const char* name) {
  MemoryCall call = Call(FileService::kRemove, 0, name);
  return Serve(call, [&](MemoryFilesState& s, const FaultPlan* f, MemoryCall&) {
    if (FailsOutright(f)) return f->error;
    return s.store.Remove(name);
  });
}

int MemTruncate(uint32_t handle) {
  return Simple(FileService::kTruncate, handle, 0, 0,
                [&](MemoryStore& store, MemoryCall& logged) {
                  uint32_t before = 0;
                  store.GetPos(handle, &before);
                  logged.at = before;
                  return store.Truncate(handle);
                });
}

int MemGetPos(uint32_t handle, uint32_t* pos) {
  return Simple(FileService::kGetPos, handle, 0, 0,
                [&](MemoryStore& store, MemoryCall& logged) {
                  int rc = store.GetPos(handle, pos);
                  if (pos != nullptr) logged.done = *pos;
                  return rc;
                });
}

int MemGetLen(uint32_t handle, uint32_t* len) {
  return Simple(FileService::kGetLen, handle, 0, 0,
                [&](MemoryStore& store, MemoryCall& logged) {
                  int rc = store.GetLen(handle, len);
                  if (len != nullptr) logged.done = *len;
                  return rc;
                });
}

int MemLock(uint32_t handle, uint32_t offset, uint32_t length) {
  return Simple(FileService::kLock, handle, offset, length,
                [&](MemoryStore& store, MemoryCall&) {
                  return store.LockRange(handle, offset, length);
                });
}

int MemUnlock(uint32_t handle, uint32_t offset, uint32_t length) {
  return Simple(FileService::kUnlock, handle, offset, length,
                [&](MemoryStore& store, MemoryCall&) {
                  return store.UnlockRange(handle, offset, length);
                });
}

const FileServices kMemoryServices = {sizeof(FileServices),
                                      MemOpen,
                                      MemCreate,
                                      MemClose,
                                      MemRead,
                                      MemWrite,
                                      MemSeek,
                                      MemCommit,
                                      MemRemove,
                                      MemTruncate,
                                      MemGetPos,
                                      MemGetLen,
                                      MemLock,
                                      MemUnlock};

}  // namespace

struct MemoryFiles::State : MemoryFilesState {};

MemoryFiles::MemoryFiles() : state_(std::make_unique<State>()) {}

MemoryFiles::~MemoryFiles() {
  std::lock_guard<std::mutex> guard(g_mutex);
  if (g_active == state_.get()) g_active = nullptr;
}

const FileServices* MemoryFiles::Services() {
  std::lock_guard<std::mutex> guard(g_mutex);
  g_active = state_.get();
  return &kMemoryServices;
}

void MemoryFiles::Put(const std::string& name, const std::string& bytes) {
  std::lock_guard<std::mutex> guard(g_mutex);
  auto& file = state_->store.files()[name];
  // An open handle keeps seeing the file under this name.
  if (file == nullptr) file = std::make_shared<MemoryStore::File>();
  file->bytes = bytes;
}

std::optional<std::string> MemoryFiles::Get(const std::string& name) const {
  std::lock_guard<std::mutex> guard(g_mutex);
  const auto& files = state_->store.files();
  auto it = files.find(name);
  if (it == files.end()) return std::nullopt;
  return it->second->bytes;
}

bool MemoryFiles::Exists(const std::string& name) const {
  std::lock_guard<std::mutex> guard(g_mutex);
  return state_->store.files().count(name) != 0;
}

void MemoryFiles::Remove(const std::string& name) {
  std::lock_guard<std::mutex> guard(g_mutex);
  state_->store.files().erase(name);
}

std::vector<std::string> MemoryFiles::Names() const {
  std::lock_guard<std::mutex> guard(g_mutex);
  std::vector<std::string> names;
  for (const auto& entry : state_->store.files()) names.push_back(entry.first);
  return names;
}

const std::vector<MemoryCall>& MemoryFiles::Calls() const { return state_->calls; }

int MemoryFiles::Count(FileService service) const {
  std::lock_guard<std::mutex> guard(g_mutex);
  int n = 0;
  for (const MemoryCall& call : state_->calls) n += call.service == service;
  return n;
}

void MemoryFiles::ClearLog() {
  std::lock_guard<std::mutex> guard(g_mutex);
  state_->calls.clear();
}

int MemoryFiles::OpenHandles() const {
  std::lock_guard<std::mutex> guard(g_mutex);
  return state_->store.OpenHandles();
}

int MemoryFiles::HeldLocks() const {
  std::lock_guard<std::mutex> guard(g_mutex);
  return state_->store.HeldLocks();
}

FaultPlan& MemoryFiles::Fail(FaultPlan plan) {
  std::lock_guard<std::mutex> guard(g_mutex);
  plan.fired = 0;
  state_->plans.push_back(PlanEntry{std::move(plan)});
  return state_->plans.back().plan;
}

int MemoryFiles::FaultsFired() const {
  std::lock_guard<std::mutex> guard(g_mutex);
  return state_->faults_fired;
}

void MemoryFiles::ClearFaults() {
  std::lock_guard<std::mutex> guard(g_mutex);
  state_->plans.clear();
}

ScopedFileServices::ScopedFileServices(MemoryFiles& files)
    : previous_(SetFileServices(files.Services())) {}

ScopedFileServices::ScopedFileServices(const FileServices* services)
    : previous_(SetFileServices(services)) {}

ScopedFileServices::~ScopedFileServices() { SetFileServices(previous_); }

}  // namespace q9dos
