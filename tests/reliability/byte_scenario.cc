/*
 * Decodes arbitrary bytes into a scenario and an optional fault plan, then runs them through the
 * harness. DecodeScenario reads its header bytes through a reader that yields 0 past the end, so
 * any input, even an empty one, decodes to steps that open and close the file. RunBytes arms the
 * plan on the in-memory files and returns the harness's failure text.
 */
#include "tests/reliability/byte_scenario.h"

#include "host/host_errors.h"
#include "host/opcodes.h"

namespace q9dos {

namespace {

// The steps an input can ask for; positions and lengths stay small so that
// files stay small.
const int32_t kOps[] = {OP_ADD,     OP_APPEND_LEN, OP_PUT,    OP_PUT_POS,  OP_PUT_POS_LEN,
                        OP_GET,     OP_GET_LEN,    OP_NEXT,   OP_PREVIOUS, OP_SET,
                        OP_SET_POS, OP_POINTER,    OP_BYTES,  OP_RECORDS,  OP_EMPTY,
                        OP_FLUSH,   OP_LOCK,       OP_UNLOCK, OP_SEND,     kSetRecord,
                        OP_CLOSE,   OP_OPEN};
constexpr size_t kOpCount = sizeof(kOps) / sizeof(kOps[0]);

const uint32_t kModes[] = {0x42, 0x12, 0x02, 0x22, 0x40, 0x20, 0x00, 0x32};
const uint32_t kRecordLens[] = {10, 1, 7, 16, 0, 100};
const char* const kOptions[] = {"FILEBUFFERS=1", "FILEBUFFERS=0", "QUICKSCAN=ON",
                                "QUICKSCAN=OFF", "FILEBUFFERS",   "QUICKSCAN",
                                "FILEBUFFERS=3", "NONSENSE"};
const FileService kServices[] = {
    FileService::kRead,   FileService::kWrite,    FileService::kSeek,
    FileService::kGetLen, FileService::kTruncate, FileService::kCommit,
    FileService::kLock,   FileService::kUnlock,   FileService::kOpen};
constexpr int kServiceCount = sizeof(kServices) / sizeof(kServices[0]);

}  // namespace

ByteScenario DecodeScenario(const uint8_t* data, size_t size) {
  ByteScenario out;
  // Bytes past the input read as 0, so an empty input gives record length 10, an empty file, mode
  // 0x42 and a kRead fault with countdown 1.
  auto byte = [&](size_t i) -> uint8_t { return i < size ? data[i] : 0; };
  Scenario& s = out.scenario;
  s.name = "bytes";
  s.record_len = kRecordLens[byte(0) % 6];
  // byte(1) % 26 keeps 0 to 25 letters; a value of 30 gives "ABCD".
  s.initial = std::string("ABCDEFGHIJKLMNOPQRSTUVWXY").substr(0, byte(1) % 26);
  const uint32_t mode = kModes[byte(2) % 8];
  // Byte 3: the fault. Its low nibble picks the service (past the table: no
  // fault), bit 4 persists, bits 5-6 choose error, short, torn or nothing;
  // byte 4 is the countdown.
  const uint8_t f = byte(3);
  // Nibbles 9 to 15 lie past the nine services and leave the fault unset.
  if ((f & 15) < kServiceCount) {
    FaultPlan plan(kServices[f & 15], 1 + byte(4) % 40, (f & 16) != 0, kErrWriteFault);
    // A lock "held elsewhere" for ever would make OP_LOCK wait for ever.
    switch ((f >> 5) & 3) {
      case 0:
        break;
      case 1:
        plan.error = 0;
        plan.short_count = byte(4) % 5;
        break;
      case 2:
        plan.short_count = 2;
        break;
      case 3:
        plan.error = kErrAccessDenied;
        break;
    }
    // This goes to RunScenario with the plan, and is 0 when case 1 turned the fault into a short
    // count.
    out.fault_error = plan.error;
    out.fault = plan;
  }
  s.steps.push_back({OP_OPEN, mode, 0, ""});
  // Pairs start at byte 5, and an odd trailing byte is dropped. The loop stops once 64 steps, the
  // open included, are queued.
  for (size_t i = 5; i + 1 < size && s.steps.size() < 64; i += 2) {
    const int32_t op = kOps[data[i] % kOpCount];
    const uint8_t arg = data[i + 1];
    Step step{op, 0, 0, ""};
    switch (op) {
      case OP_APPEND_LEN:
        step.a = arg % 12;
        break;
      case OP_PUT_POS:
      case OP_GET:
      case OP_SET_POS:
        step.a = arg % 48;
        break;
      case OP_PUT_POS_LEN:
      case OP_GET_LEN:
        step.a = arg % 48;
        // One byte gives both values: arg 100 gives a = 4 and b = 2, so b stays between 0 and 5.
        step.b = arg / 48;
        break;
      case OP_SEND:
        step.text = kOptions[arg % 8];
        break;
      case kSetRecord:
        // 100 bytes cover the longest record length in kRecordLens; arg 27 fills the record with
        // 'b'.
        step.text = std::string(100, static_cast<char>('a' + arg % 26));
        break;
      case OP_OPEN:
        step.a = kModes[arg % 8];
        break;
      default:
        break;
    }
    s.steps.push_back(step);
  }
  s.steps.push_back({OP_CLOSE, 0, 0, ""});
  return out;
}

std::string RunBytes(const uint8_t* data, size_t size) {
  const ByteScenario b = DecodeScenario(data, size);
  ArmFaults arm;
  if (b.fault) {
    const FaultPlan plan = *b.fault;
    // The lambda holds its own copy of the plan; without a fault, arm stays empty.
    arm = [plan](MemoryFiles& files) { files.Fail(plan); };
  }
  return RunScenario(b.scenario, arm, b.fault_error).failure;
}

}  // namespace q9dos
