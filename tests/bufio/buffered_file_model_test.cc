// BufferedFile against a plain byte-array model of the file: long random
// sequences of seeks, reads, writes, flushes, commits, buffer changes and
// truncates, in buffered and direct mode, first with a faultless host and
// then with failures injected into random host calls.
//
// What the model promises the caller:
//   - a Write that returns the full count is acknowledged: its bytes are in
//     the model, and reads return them from then on;
//   - a direct Write (also one larger than the buffer) that returns a short
//     count acknowledges exactly that many bytes;
//   - a Write that returns -1 acknowledges nothing; only a direct write may
//     have torn, leaving a prefix of its bytes in the file. The model then
//     takes the file's bytes after checking they are the old ones with such
//     a prefix written;
//   - a Truncate that returns 0 cuts the model; a failed one leaves it;
//   - whenever no window holds unwritten bytes (not dirty), the file equals
//     the model, byte for byte;
//   - after the faults stop, one Flush succeeds and the file equals the model;
//   - a buffer that cannot be allocated leaves the old one in use.
// A read returns the model's bytes; with a fault, it may instead fail (-1) or
// return a prefix of them (the host reported a short count, as at the end of
// a file). Every injected error (as opposed to a short count) that fires
// during an operation makes that operation report failure.
#include "driver/bufio/buffered_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "host/file_services.h"
#include "host/host_errors.h"
#include "runtime/testing/allocation_faults.h"
#include "runtime/testing/memory_files.h"

namespace q9dos {

namespace {

constexpr char kName[] = "M.DAT";
constexpr uint32_t kMode = kAccessReadWrite | kShareDenyNone;
constexpr int kStepsPerSequence = 60;
constexpr uint32_t kMaxCapacity = 24;
constexpr uint32_t kMaxOffset = 80;

// Every target, emulated ones (qemu-i386, wine) included, runs the same
// sequences.
constexpr int kDefaultSequences = 3000;

int EnvOr(const char* name, int fallback) {
  const char* text = std::getenv(name);
  return text != nullptr && *text != '\0' ? std::atoi(text) : fallback;
}

using Bytes = std::string;

// Runs one random sequence; reports mismatches through gtest.
class Sequence {
 public:
  Sequence(uint32_t seed, bool faults) : rng_(seed), faults_(faults) {}

  void Run() {
    model_ = RandomBytes(Pick(0, 60));
    files_.Put(kName, model_);
    file_.Init();
    ASSERT_EQ(file_.Open(kName, kMode), 0);
    position_ = 0;
    if (Chance(80)) {
      SetBufferStep();
    }
    if (faults_) AddFaults();
    for (int step = 0; step < kStepsPerSequence && !HasFailure(); ++step) {
      RandomStep();
      CheckFileWhenClean();
      if (faults_ && Chance(10)) AddFaults();
    }
    files_.ClearFaults();
    if (HasFailure()) {
      std::printf("operations: %s\n", history_.c_str());
    } else {
      EXPECT_EQ(file_.Flush(), 0) << "the final flush with a sound host";
      EXPECT_EQ(files_.Get(kName), model_);
    }
    file_.Destroy();
    EXPECT_EQ(files_.OpenHandles(), 0);
  }

 private:
  static bool HasFailure() { return ::testing::Test::HasFailure(); }

  // The operations so far, printed when the sequence fails.
  void Note(const std::string& operation) {
    history_ +=
        operation +
        (faults_ ? " (faults " + std::to_string(files_.FaultsFired()) + "); " : "; ");
  }

  uint32_t Pick(uint32_t low, uint32_t high) {
    return std::uniform_int_distribution<uint32_t>(low, high)(rng_);
  }
  bool Chance(uint32_t percent) { return Pick(1, 100) <= percent; }
  Bytes RandomBytes(uint32_t n) {
    Bytes bytes(n, '\0');
    for (char& c : bytes) c = static_cast<char>(Pick('A', 'Z'));
    return bytes;
  }

  void AddFaults() {
    static const FileService kServices[] = {FileService::kSeek,     FileService::kRead,
                                            FileService::kWrite,    FileService::kGetPos,
                                            FileService::kTruncate, FileService::kCommit};
    FaultPlan plan;
    plan.service = kServices[Pick(0, 5)];
    plan.countdown = static_cast<int>(Pick(1, 6));
    const bool transfers =
        plan.service == FileService::kRead || plan.service == FileService::kWrite;
    switch (transfers ? Pick(0, 2) : 0) {
      case 0:
        plan.error = Chance(50) ? kErrWriteFault : kErrDiskFull;
        break;
      case 1:
        plan.short_count = Pick(0, 8);  // short count, no error
        break;
      default:
        plan.short_count = Pick(0, 8);  // torn: bytes moved, then an error
        plan.error = kErrReadFault;
        break;
    }
    files_.Fail(plan);
  }

  // Faults across one operation: Watch() starts a fresh call log.
  struct FaultWatch {
    int before;
  };
  FaultWatch Watch() {
    files_.ClearLog();
    return {files_.FaultsFired()};
  }
  bool Fired(const FaultWatch& w) const { return files_.FaultsFired() > w.before; }
  // Whether a host call since Watch() failed with an error (as opposed to
  // a short count); only injected faults fail here.
  bool ErrorFired(const FaultWatch&) const {
    for (const MemoryCall& call : files_.Calls()) {
      if (call.result != 0) return true;
    }
    return false;
  }

  void RandomStep() {
    const uint32_t roll = Pick(1, 100);
    if (roll <= 27) return ReadStep();
    if (roll <= 55) return WriteStep();
    if (roll <= 65) {
      SeekStep(Pick(0, kMaxOffset));
      return;
    }
    if (roll <= 72) return FlushStep();
    if (roll <= 75) return CommitStep();
    if (roll <= 90) return SetBufferStep();
    if (roll <= 95) return TruncateStep();
    return LengthStep();
  }

  // Every caller positions before reading or writing; a sequence also reads
  // and writes on from where the last operation left off when that is known.
  bool PlaceForTransfer() {
    if (position_ && Chance(50)) return true;
    return SeekStep(Pick(0, kMaxOffset));
  }

  bool SeekStep(uint32_t offset) {
    Note("seek " + std::to_string(offset));
    const FaultWatch w = Watch();
    const bool was_inside = file_.buffered() && file_.window_pos() <= offset &&
                            offset <= uint64_t{file_.window_pos()} + file_.window_len();
    const int32_t rc = file_.Seek(offset);
    if (ErrorFired(w)) {
      EXPECT_NE(rc, 0) << "a failed host call is reported";
    }
    if (!Fired(w)) {
      EXPECT_EQ(rc, 0);
      if (was_inside) {
        EXPECT_TRUE(files_.Calls().empty()) << "seek inside the window";
      }
    }
    position_.reset();
    if (rc == 0) position_ = offset;
    return rc == 0;
  }

  void ReadStep() {
    if (!PlaceForTransfer()) return;
    const uint32_t offset = *position_;
    const uint32_t count = Chance(5) ? file_.capacity() + 1 : Pick(0, 12);
    Note("read " + std::to_string(count) + " at " + std::to_string(offset));
    const Bytes expect = offset < model_.size() ? model_.substr(offset, count) : Bytes();
    const bool buffered = file_.buffered();
    const bool clean_hit =
        buffered && !file_.stale() && file_.window_pos() <= offset &&
        uint64_t{offset} + count <= uint64_t{file_.window_pos()} + file_.window_len();
    const bool too_big =
        buffered && (count > file_.capacity() || file_.data() == nullptr);
    const bool was_dirty = file_.dirty();
    const uint32_t capacity = file_.capacity();

    const FaultWatch w = Watch();
    Bytes got(count, '\0');
    const int32_t n = file_.Read(got.data(), count);
    position_.reset();
    if (ErrorFired(w)) {
      EXPECT_EQ(n, -1) << "a failed host call is reported";
    }
    if (n < 0) {
      EXPECT_TRUE(Fired(w) || too_big) << "read failed, error " << file_.error();
      if (too_big && !Fired(w)) {
        EXPECT_EQ(file_.error(), 0);
      }
      return;
    }
    EXPECT_FALSE(too_big) << "buffered read larger than the buffer";
    got.resize(static_cast<size_t>(n));
    if (Fired(w)) {
      EXPECT_EQ(got, expect.substr(0, got.size())) << "a prefix of the bytes";
    } else {
      EXPECT_EQ(got, expect);
      if (buffered) ExpectReadCalls(clean_hit, was_dirty, offset, capacity);
    }
    position_ = offset + static_cast<uint32_t>(n);
  }

  // The host calls of a faultless buffered read: none for bytes in a clean
  // window, else the flush of a dirty window and one load of a whole buffer.
  void ExpectReadCalls(bool clean_hit, bool was_dirty, uint32_t offset,
                       uint32_t capacity) {
    const std::vector<MemoryCall>& calls = files_.Calls();
    if (clean_hit) {
      EXPECT_TRUE(calls.empty()) << "read from a clean window";
      return;
    }
    const size_t flush_calls = was_dirty ? 2 : 0;
    ASSERT_EQ(calls.size(), flush_calls + 2);
    EXPECT_EQ(calls[flush_calls].service, FileService::kSeek);
    EXPECT_EQ(calls[flush_calls].a, offset);
    EXPECT_EQ(calls[flush_calls + 1].service, FileService::kRead);
    EXPECT_EQ(calls[flush_calls + 1].a, capacity) << "a load is a whole buffer";
  }

  void WriteStep() {
    if (!PlaceForTransfer()) return;
    const uint32_t offset = *position_;
    const uint32_t count = Chance(10) ? Pick(0, 2 * kMaxCapacity) : Pick(0, 10);
    Note("write " + std::to_string(count) + " at " + std::to_string(offset));
    const Bytes bytes = RandomBytes(count);
    const bool direct = !file_.buffered() || count > file_.capacity();
    const bool fits =
        file_.buffered() && uint64_t{file_.cursor()} + count <= file_.capacity();

    const FaultWatch w = Watch();
    const int32_t n = file_.Write(bytes.data(), count);
    position_.reset();
    if (ErrorFired(w)) {
      EXPECT_EQ(n, -1) << "a failed host call is reported";
    }
    if (!Fired(w)) {
      EXPECT_EQ(n, static_cast<int32_t>(count));
      if (fits) {
        EXPECT_TRUE(files_.Calls().empty()) << "a write that fits gathers";
      }
    }
    if (n >= 0) {
      EXPECT_TRUE(direct || n == static_cast<int32_t>(count))
          << "a buffered write takes all or nothing";
      Apply(offset, bytes.substr(0, static_cast<size_t>(n)));
      position_ = offset + static_cast<uint32_t>(n);
    } else if (direct && !file_.dirty()) {
      TakeTornWrite(offset, bytes);
    }
  }

  // After a failed direct write the file holds the old bytes with some
  // prefix of the new ones written at the offset.
  void TakeTornWrite(uint32_t offset, const Bytes& bytes) {
    const Bytes on_file = files_.Get(kName).value_or("");
    for (size_t k = 0; k <= bytes.size(); ++k) {
      Bytes candidate = model_;
      if (k > 0) {
        if (candidate.size() < offset + k) candidate.resize(offset + k, '\0');
        candidate.replace(offset, k, bytes, 0, k);
      }
      if (candidate == on_file) {
        model_ = on_file;
        return;
      }
    }
    ADD_FAILURE() << "a failed write changed more than a prefix of its bytes";
  }

  void Apply(uint32_t offset, const Bytes& bytes) {
    if (bytes.empty()) return;
    if (model_.size() < offset + bytes.size()) {
      model_.resize(offset + bytes.size(), '\0');
    }
    model_.replace(offset, bytes.size(), bytes);
  }

  void FlushStep() {
    Note("flush");
    const FaultWatch w = Watch();
    const bool was_dirty = file_.dirty();
    const int32_t rc = file_.Flush();
    if (ErrorFired(w)) {
      EXPECT_NE(rc, 0) << "a failed host call is reported";
    }
    if (!Fired(w)) {
      EXPECT_EQ(rc, 0);
      EXPECT_EQ(files_.Calls().size(), was_dirty ? 2u : 0u)
          << "a flush is one seek and one write, or nothing";
    }
    if (rc != 0) {
      EXPECT_TRUE(file_.dirty()) << "a failed flush keeps the bytes";
    }
  }

  void CommitStep() {
    Note("commit");
    const FaultWatch w = Watch();
    const int32_t rc = file_.Commit();
    EXPECT_EQ(rc != 0, ErrorFired(w));
  }

  void TruncateStep() {
    const uint32_t offset = Pick(0, kMaxOffset);
    Note("truncate at " + std::to_string(offset));
    const FaultWatch w = Watch();
    const int32_t rc = file_.Truncate(offset);
    position_.reset();
    if (ErrorFired(w)) {
      EXPECT_NE(rc, 0) << "a failed host call is reported";
    }
    if (!Fired(w)) {
      EXPECT_EQ(rc, 0);
    }
    if (rc == 0) model_.resize(offset, '\0');
  }

  void LengthStep() {
    Note("length");
    const FaultWatch w = Watch();
    const uint32_t length = file_.Length();
    if (Fired(w)) position_.reset();
    if (!Fired(w) && !file_.dirty()) {
      EXPECT_EQ(length, model_.size());
    }
  }

  // Grows, shrinks, swaps or drops the buffer and switches buffering.
  void SetBufferStep() {
    static const uint32_t kSwitches[] = {BufferedFile::kBufferingOn,
                                         BufferedFile::kBufferingOff,
                                         BufferedFile::kBufferingUnchanged};
    const uint32_t buffering = kSwitches[Pick(0, 2)];
    void* memory = nullptr;
    uint32_t size = 0;
    std::string what;
    switch (Pick(0, 4)) {
      case 0:  // switch only, as the driver options do
        memory = file_.data();
        size = file_.capacity();
        what = "switch";
        break;
      case 1:  // drop the buffer
        what = "drop";
        break;
      case 2:  // caller memory
        size = Pick(1, kMaxCapacity);
        caller_memory_.push_back(std::make_unique<uint8_t[]>(size));
        memory = caller_memory_.back().get();
        what = "caller memory";
        break;
      default:  // owned memory, grown or shrunk
        size = Pick(1, kMaxCapacity);
        what = "owned memory";
        break;
    }
    Note(what + " of " + std::to_string(size) + ", switch " + std::to_string(buffering));
    const bool fail_allocation = faults_ && memory == nullptr && Chance(20);
    const uint32_t capacity_before = file_.capacity();
    const uint64_t allocation_faults = AllocationFaultsFired();
    if (fail_allocation) FailAllocation(/*nth=*/1, /*persist=*/false);
    const FaultWatch w = Watch();
    file_.SetBuffer(buffering, memory, size);
    ClearAllocationFault();
    if (ErrorFired(w)) {
      EXPECT_NE(file_.error(), 0) << "a failed host call is reported";
    }
    if (AllocationFaultsFired() != allocation_faults) {
      EXPECT_EQ(file_.error(), kErrNotEnoughMemory);
      EXPECT_EQ(file_.capacity(), capacity_before) << "the old buffer stays";
    } else if (!Fired(w)) {
      EXPECT_EQ(file_.error(), 0);
      if (memory != nullptr || size != 0) {
        EXPECT_EQ(file_.capacity(), size);
        if (buffering != BufferedFile::kBufferingUnchanged) {
          EXPECT_EQ(file_.buffered(), buffering == BufferedFile::kBufferingOn);
        }
      } else {
        EXPECT_FALSE(file_.buffered());
        EXPECT_EQ(file_.data(), nullptr);
      }
    }
    if (file_.buffered()) {
      EXPECT_LE(file_.window_len(), file_.capacity());
    } else {
      EXPECT_FALSE(file_.dirty()) << "direct mode never keeps a dirty window";
    }
    if (file_.error() != 0) position_.reset();
  }

  // With no unwritten window, every acknowledged byte is in the file.
  void CheckFileWhenClean() {
    if (!file_.dirty()) {
      EXPECT_EQ(files_.Get(kName), model_) << "clean window, file = model";
    }
  }

  std::mt19937 rng_;
  bool faults_;
  MemoryFiles files_;
  ScopedFileServices use_{files_};
  BufferedFile file_;
  Bytes model_;
  std::optional<uint32_t> position_;
  std::vector<std::unique_ptr<uint8_t[]>> caller_memory_;
  std::string history_;
};

void RunSequences(bool faults) {
  const int count = EnvOr("Q9_MODEL_SEQUENCES", kDefaultSequences);
  const uint32_t base = static_cast<uint32_t>(EnvOr("Q9_MODEL_SEED", 20261212));
  std::printf(
      "model test: %d sequences from seed %u (Q9_MODEL_SEED, "
      "Q9_MODEL_SEQUENCES)\n",
      count, base);
  for (int i = 0; i < count && !::testing::Test::HasFailure(); ++i) {
    const uint32_t seed = base + static_cast<uint32_t>(i);
    SCOPED_TRACE("sequence seed " + std::to_string(seed));
    Sequence(seed, faults).Run();
  }
}

TEST(BufferedFileModel, RandomSequencesMatchAByteArray) {
  RunSequences(/*faults=*/false);
}

TEST(BufferedFileModel, RandomSequencesWithHostFaultsLoseNothing) {
  RunSequences(/*faults=*/true);
}

}  // namespace

}  // namespace q9dos
