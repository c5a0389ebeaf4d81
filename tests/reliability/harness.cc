#include "tests/reliability/harness.h"

#include <memory>
#include <optional>
#include <set>

#include "driver/base/scratch_buffer.h"
#include "host/driver_entry.h"
#include "host/driver_services.h"
#include "host/host_errors.h"
#include "host/opcodes.h"
#include "host/records.h"
#include "runtime/api/host_api.h"
#include "runtime/testing/allocation_faults.h"
#include "tests/recops/record_file.h"
#include "tests/reliability/crash_checks.h"
#include "tests/reliability/file_history.h"
#include "tests/support/decl_fixture.h"

namespace q9dos {

namespace {

constexpr char kLeaf[] = "REL.DAT";

bool IsWrite(int32_t op) {
  switch (op) {
    case OP_ADD:
    case OP_APPEND:
    case OP_ADD_LEN:
    case OP_APPEND_LEN:
    case OP_PUT:
    case OP_PUT_POS:
    case OP_PUT_POS_LEN:
      return true;
    default:
      return false;
  }
}

// Writes at the end of the file: appends, and writes at position 0.
bool IsAppend(const Step& step) {
  switch (step.op) {
    case OP_ADD:
    case OP_APPEND:
    case OP_ADD_LEN:
    case OP_APPEND_LEN:
      return true;
    case OP_PUT_POS:
    case OP_PUT_POS_LEN:
      return static_cast<uint32_t>(step.a) == 0;
    default:
      return false;
  }
}

// Steps whose answer depends on the file's length.
bool DependsOnLength(const Step& step) {
  if (IsAppend(step)) return true;
  switch (step.op) {
    case OP_GET:
    case OP_GET_LEN:
    case OP_NEXT:
    case OP_PREVIOUS:
    case OP_REGET:
    case OP_BYTES:
    case OP_RECORDS:
    case OP_EOF:
      return true;
    default:
      return false;
  }
}

bool IsRead(int32_t op) {
  return op == OP_GET || op == OP_GET_LEN || op == OP_NEXT || op == OP_PREVIOUS ||
         op == OP_REGET;
}

bool ReturnsValue(int32_t op) {
  return op == OP_POINTER || op == OP_BYTES || op == OP_RECORDS || op == OP_EOF;
}

// Steps that hand the driver their text: options and position strings.
bool TakesText(int32_t op) { return op == OP_SEND || op == OP_RESET || op == OP_REGET; }

class Runner {
 public:
  Runner(const Scenario& scenario, MemoryFiles& files)
      : scenario_(scenario), files_(files) {
    FileDeclaration d;
    d.name = kLeaf;
    d.record_len = scenario.record_len;
    d.class_desc = StringRecordDescriptor(scenario.record_len);
    if (scenario.may_create) d.attributes = kDeclMayCreate;
    std::string cleared(scenario.record_len, '\0');
    Qor$CLEAR(cleared.data(), d.class_desc.data(), 0);
    host_ = std::make_unique<HostFile>(&DOS, d);
    model_ = std::make_unique<FileModel>(scenario.initial, scenario.record_len, cleared,
                                         scenario.may_create);
  }

  // Runs every step, or with `until_fault` the steps up to the first in
  // which a fault fired; returns the first disagreement the faults do not
  // explain, or "".
  std::string RunSteps(int fault_error, bool until_fault = false) {
    for (size_t i = 0; i < scenario_.steps.size(); ++i) {
      const std::string why = RunStep(scenario_.steps[i], fault_error);
      if (!why.empty()) {
        return "step " + std::to_string(i + 1) + " " + Describe(scenario_.steps[i]) +
               ": " + why;
      }
      if (until_fault && files_.FaultsFired() > 0) break;
    }
    return "";
  }

  // Clears faults, closes what is open, checks handles, locks and bytes.
  std::string Finish() {
    files_.ClearFaults();
    ClearAllocationFault();
    if (model_->is_open()) {
      CallResult r = host_->Call(OP_CLOSE);
      if (r.error != 0) r = host_->Call(OP_CLOSE);
      if (r.error != 0) return "close without faults failed: " + r.Message();
    }
    if (files_.OpenHandles() != 0) {
      return std::to_string(files_.OpenHandles()) + " handles left open";
    }
    if (files_.HeldLocks() != 0) {
      return std::to_string(files_.HeldLocks()) + " locks left held";
    }
    const std::optional<std::string> file = files_.Get(ScenarioFileName());
    if (file.has_value() != model_->exists()) {
      return file ? "the file exists, model: removed"
                  : "the file is missing, model: it exists";
    }
    const std::string bytes = file.value_or("");
    std::string why;
    if (!model_->logical().AllowsFile(bytes, &why)) {
      return "file after close: " + why + "\n  file:  " + Hex(bytes) +
             "\n  model: " + Hex(model_->logical().Likely());
    }
    return "";
  }

  const FileModel& model() const { return *model_; }
  void DropHost() { host_.reset(); }

 private:
  std::string RunStep(const Step& step, int fault_error) {
    if (step.op == kSetRecord) {
      host_->SetRecord(step.text);
      model_->Apply(step);
      return "";
    }
    const size_t first_call = files_.Calls().size();
    const int file_faults = files_.FaultsFired();
    const uint64_t alloc_faults = AllocationFaultsFired();
    std::vector<std::string> strings;
    if (TakesText(step.op)) strings.push_back(step.text);
    const CallResult r = host_->Call(step.op, {step.a, step.b}, strings);
    const bool faulted =
        files_.FaultsFired() != file_faults || AllocationFaultsFired() != alloc_faults;

    const FileModel before = *model_;
    const Answer m = model_->Apply(step);
    const std::string why = Disagreement(step, r, m);
    if (why.empty()) {
      NoteFailedUnlocks(first_call);
      NoteCloseCommit(step, r, first_call);
      // A fault may have changed what the answer does not show (a buffer
      // or buffering switch that could not be made stays as it was).
      if (faulted && host_->Fcb() != nullptr) model_->Resync(host_->Fcb());
      model_->set_record(host_->RecordBytes());
      return "";
    }
    const bool loose = !before.logical().LengthCertain() && DependsOnLength(step);
    // A host lock whose release failed stays with the handle until the
    // file is closed; a shared write then cannot take its lock level.
    const bool lock_left =
        lock_left_held_ && IsWrite(step.op) && r.error == kErrAccessDenied;
    NoteFailedUnlocks(first_call);
    if (!faulted && !loose && !lock_left) return why;
    if (faulted && !Documented(r.error, m.error, fault_error)) {
      return why + " (fault fired; error not one it explains)";
    }
    // The driver took a path the fault (or the unknown length a fault left)
    // explains: follow it.
    *model_ = before;
    Drv_FCB* fcb = host_->Fcb();
    const bool has_file = fcb != nullptr && fcb->file != nullptr;
    if (IsWrite(step.op) && has_file) {
      if (r.error == 0) {
        const uint32_t at = fcb->position;
        if (IsAppend(step) &&
            (at < before.logical().min_len() || at > before.logical().max_len())) {
          return "append landed at " + std::to_string(at) +
                 ", not at a possible end of the file";
        }
        model_->WriteLanded(step, at);
      } else {
        model_->ApplyFailure(step, fcb->position);
      }
    } else if (r.error != 0) {
      model_->ApplyFailure(step, 0);
    } else {
      model_->Apply(step);  // e.g. a close or flush that went through
      NoteCloseCommit(step, r, first_call);
    }
    if (fcb != nullptr) model_->Resync(fcb);
    if (has_file && (step.op == OP_OPEN || step.op == OP_SHARE) && r.error != 0)
      return "failed open left a file behind";
    if (!has_file && (step.op == OP_OPEN || step.op == OP_SHARE) && r.error == 0)
      return "open answered 0 without a file";
    if (r.error == 0 && fcb != nullptr && IsRead(step.op)) {
      const std::string bad = CheckDelivered(fcb->position, fcb->last_bytes);
      if (!bad.empty()) return bad;
    }
    model_->set_record(host_->RecordBytes());
    return "";
  }

  // A close goes on when its commit fails: the bytes reached the host, but
  // only a commit that went through puts them on the disk.
  void NoteCloseCommit(const Step& step, const CallResult& r, size_t first_call) {
    if (step.op != OP_CLOSE || r.error != 0) return;
    const auto& calls = files_.Calls();
    for (size_t i = first_call; i < calls.size(); ++i) {
      if (calls[i].service == FileService::kCommit && calls[i].result == 0)
        model_->NoteCommit();
    }
  }

  void NoteFailedUnlocks(size_t first_call) {
    const auto& calls = files_.Calls();
    for (size_t i = first_call; i < calls.size(); ++i) {
      if (calls[i].service == FileService::kUnlock && calls[i].result != 0)
        lock_left_held_ = true;
    }
  }

  // Errors a fault can explain: its own, the driver's own words for a
  // failed transfer, lock or allocation, and the end of the file for a read
  // that a fault cut short.
  static bool Documented(int error, int model_error, int fault_error) {
    static const std::set<int> kDriverWords = {0,
                                               kErrAccessDenied,
                                               kErrNotEnoughMemory,
                                               kErrReadFault,
                                               kErrEndOfFile,
                                               kErrFileNotOpen};
    return error == model_error || error == fault_error || kDriverWords.count(error) != 0;
  }

  // The record holds `count` bytes of the file at `offset`, then the
  // cleared record.
  std::string CheckDelivered(uint32_t offset, uint32_t count) const {
    const std::string record = host_->RecordBytes();
    if (count > record.size()) return "read more than the record";
    for (uint32_t i = 0; i < count; ++i) {
      if (!model_->logical().Allows(offset + i, static_cast<uint8_t>(record[i]))) {
        return "record byte " + std::to_string(i) + " (file offset " +
               std::to_string(offset + i) +
               ") is not a byte the file held: " + Hex(record);
      }
    }
    return "";
  }

  std::string Disagreement(const Step& step, const CallResult& r, const Answer& m) const {
    if (r.error != m.error) {
      return "error " + std::to_string(r.error) + ", model " + std::to_string(m.error);
    }
    if (ReturnsValue(step.op) && r.value != m.value) {
      return "value " + std::to_string(r.value) + ", model " + std::to_string(m.value);
    }
    if (step.op == OP_SEND && r.text != m.text) {
      return "text \"" + r.text + "\", model \"" + m.text + "\"";
    }
    if (IsWrite(step.op) && r.error == 0 &&
        host_->Fcb()->position != model_->cursor().position) {
      return "wrote at offset " + std::to_string(host_->Fcb()->position) + ", model " +
             std::to_string(model_->cursor().position);
    }
    const std::string record = host_->RecordBytes();
    if (model_->last_step_read()) {
      const Drv_FCB* fcb = host_->Fcb();
      if (fcb->last_bytes != model_->expected_read()) {
        return "read " + std::to_string(fcb->last_bytes) + " bytes, model " +
               std::to_string(model_->expected_read());
      }
      if (const std::string bad =
              CheckDelivered(model_->read_offset(), model_->expected_read());
          !bad.empty()) {
        return bad;
      }
      const std::string& want = model_->record();
      const uint32_t n = model_->expected_read();
      if (record.substr(n) != want.substr(n)) {
        return "record tail " + Hex(record.substr(n)) + ", model " + Hex(want.substr(n));
      }
      return "";
    }
    if (record != model_->record()) {
      return "record " + Hex(record) + ", model " + Hex(model_->record());
    }
    return "";
  }

  const Scenario& scenario_;
  MemoryFiles& files_;
  std::unique_ptr<HostFile> host_;
  std::unique_ptr<FileModel> model_;
  bool lock_left_held_ = false;
};

}  // namespace

std::string ScenarioFileName() { return FullFileName(kLeaf); }

std::string Hex(const std::string& bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (unsigned char c : bytes) {
    if (c >= 0x20 && c < 0x7F) {
      text.push_back(static_cast<char>(c));
    } else {
      text += "\\x";
      text.push_back(kDigits[c >> 4]);
      text.push_back(kDigits[c & 15]);
    }
  }
  return text;
}

RunResult RunScenario(const Scenario& scenario, const ArmFaults& arm, int fault_error) {
  RunResult result;
  DeclFixture::ResetHost();
  // The calling thread's scratch buffer lives from run to run; it is the
  // module's, not the file's.
  ReleaseScratchBuffer();
  const int64_t blocks = OutstandingBlocks();
  {
    MemoryFiles files;
    ScopedFileServices use(files);
    files.Put(ScenarioFileName(), scenario.initial);
    Runner runner(scenario, files);
    files.ClearLog();
    if (arm) arm(files);
    result.failure = runner.RunSteps(fault_error);
    result.file_calls = static_cast<int>(files.Calls().size());
    result.file_faults = files.FaultsFired();
    const std::string finish = runner.Finish();
    if (result.failure.empty()) result.failure = finish;
    runner.DropHost();
  }
  ClearAllocationFault();
  DeclFixture::ResetHost();
  ReleaseScratchBuffer();
  if (result.failure.empty() && OutstandingBlocks() != blocks) {
    result.failure = std::to_string(OutstandingBlocks() - blocks) +
                     " blocks still allocated after the file was destroyed";
  }
  return result;
}

CrashPoint RunCrashPoint(const Scenario& scenario, int stop_after, std::mt19937& random,
                         int reverts) {
  CrashPoint point;
  const std::string name = ScenarioFileName();
  DeclFixture::ResetHost();
  MemoryFiles files;
  ScopedFileServices use(files);
  files.Put(name, scenario.initial);
  Runner runner(scenario, files);
  files.ClearLog();
  // Every call after the stop fails and changes nothing: the process is
  // gone, and so is everything it had not yet handed to the host.
  FaultPlan stop(std::nullopt, stop_after + 1, /*keep_failing=*/true, kErrWriteFault);
  files.Fail(stop);
  const std::string at = "stop after call " + std::to_string(stop_after);
  point.failure = runner.RunSteps(kErrWriteFault, /*until_fault=*/true);
  if (!point.failure.empty()) point.failure = at + ", " + point.failure;
  point.reached = files.FaultsFired() > 0;
  // A file that is not there holds no bytes; the reader below gets it back
  // as an empty file.
  const bool exists = files.Exists(name);
  const std::string left = files.Get(name).value_or("");
  const FileHistory history(name, files.Calls());
  const FileModel model = runner.model();
  // The host closes what the process had open and drops its locks; what
  // the dropped driver state writes on its way out is put back.
  files.ClearFaults();
  runner.DropHost();
  DeclFixture::ResetHost();
  files.Put(name, left);
  if (!point.failure.empty()) return point;
  if (files.OpenHandles() != 0 || files.HeldLocks() != 0) {
    point.failure = at + ": handles or locks left after the process ended";
    return point;
  }
  if (exists != model.exists()) {
    point.failure = at + (exists ? ": the file exists, model: removed"
                                 : ": the file is missing, model: it exists");
    return point;
  }
  std::string why;
  if (!model.durable().AllowsFile(left, &why)) {
    point.failure = at + " leaves " + why + "\n  file:  " + Hex(left) +
                    "\n  model: " + Hex(model.durable().Likely());
    return point;
  }
  if (history.Replay(scenario.initial, history.changes().size()) != left) {
    point.failure = at + ": the call log does not replay to the file";
    return point;
  }
  why = ProgramReads(files, left, scenario.record_len);
  if (!why.empty()) {
    point.failure = at + ", reading the file left: " + why;
    return point;
  }
  why = CheckPowerCuts(files, scenario.initial, history, model.committed(),
                       scenario.record_len, random, reverts);
  if (!why.empty()) point.failure = at + ", " + why;
  point.reverts = reverts;
  DeclFixture::ResetHost();
  return point;
}

}  // namespace q9dos
