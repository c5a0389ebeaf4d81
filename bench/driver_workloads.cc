// The driver's workloads: the loaded library's DOS entry point, called
// through the host API as a program's runtime calls it, on the same files as
// the baselines. Variants name the open mode and the window:
//   dos12       mode 0x12 (read/write, deny all): buffered, default window
//   dos12fb128  the same with /FILEBUFFERS=128 (a 64 KiB window)
//   dos42       mode 0x42 (read/write, deny none): shared, unbuffered; the
//               size is read again before each read, and each write takes
//               the file lock
// Those declare a record without fields, so clearing it before a read is one
// memset and there is nothing to convert. On 150-byte records the sequential
// read also runs with the fields of examples/customers.layout:
//   dos12fb128fields  dos12fb128 with the customer record's fields
//   dos12fb128oem     the same, declared OEM: every read converts the text
//                     fields to the ANSI character set
#include <sys/stat.h>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_files.h"
#include "bench/customer_layout.h"
#include "bench/pass_meter.h"
#include "bench/workloads.h"
#include "host/host_errors.h"
#include "host/opcodes.h"
#include "runtime/api/host_api.h"

namespace q9dos {

namespace {

constexpr uint32_t kModeBuffered = 0x12;
constexpr uint32_t kModeShared = 0x42;
constexpr const char* kBigWindow = "/FILEBUFFERS=128";
// The declaration's attribute bit 5: the file holds its text in the OEM
// character set.
constexpr uint8_t kDeclOem = 0x20;

struct Variant {
  const char* name;
  uint32_t mode;
  const char* options;
  bool customer_fields = false;  // declare the customer record's fields
  uint8_t attributes = 0;
};

constexpr Variant kDefaultWindow{"dos12", kModeBuffered, ""};
constexpr Variant kBigWindowBuffered{"dos12fb128", kModeBuffered, kBigWindow};
constexpr Variant kShared{"dos42", kModeShared, ""};
constexpr Variant kBigWindowFields{"dos12fb128fields", kModeBuffered, kBigWindow, true};
constexpr Variant kBigWindowOem{"dos12fb128oem", kModeBuffered, kBigWindow, true,
                                kDeclOem};

DosEntryPoint g_entry = nullptr;

// Declares and opens `path`; null (with the benchmark skipped) on failure.
std::unique_ptr<HostFile> OpenOrSkip(benchmark::State& state, const std::string& path,
                                     uint32_t len, const Variant& variant) {
  FileDeclaration declaration;
  declaration.name = path;
  declaration.record_len = len;
  declaration.options = variant.options;
  declaration.attributes = variant.attributes;
  if (variant.customer_fields) declaration.class_desc = CustomerDescriptor();
  auto file = std::make_unique<HostFile>(g_entry, declaration);
  const CallResult opened = file->Call(OP_OPEN, {variant.mode});
  if (opened.error != 0) {
    state.SkipWithError(("OP_OPEN " + path + ": " + opened.Message()).c_str());
    return nullptr;
  }
  return file;
}

// Fails the benchmark unless a pass ended as it should: `error` is the
// error of the call that ended it, `got` the records it moved.
bool PassEnded(benchmark::State& state, int error, int expected_error, uint64_t got,
               uint64_t expected) {
  if (error == expected_error && got == expected) return true;
  state.SkipWithError(("pass ended with error " + std::to_string(error) + " after " +
                       std::to_string(got) + " of " + std::to_string(expected) +
                       " records")
                          .c_str());
  return false;
}

void Sequential(benchmark::State& state, uint32_t len, const Variant& variant) {
  const DataFile& data = SharedDataFile(len);
  PassMeter meter(state);
  auto file = OpenOrSkip(state, data.path, len, variant);
  if (file == nullptr) return;
  uint64_t calls = 0;
  meter.StartPasses();
  for (auto _ : state) {
    file->Call(OP_SET);
    uint64_t got = 0;
    int error = 0;
    while ((error = file->Call(OP_NEXT).error) == 0) ++got;
    calls += got + 2;
    if (!PassEnded(state, error, kErrEndOfFile, got, data.records)) break;
  }
  meter.Report(data.records, len, calls);
}

void Backward(benchmark::State& state, uint32_t len, const Variant& variant) {
  const DataFile& data = SharedDataFile(len);
  PassMeter meter(state);
  auto file = OpenOrSkip(state, data.path, len, variant);
  if (file == nullptr) return;
  uint64_t calls = 0;
  meter.StartPasses();
  for (auto _ : state) {
    file->Call(OP_SET);
    uint64_t got = 0;
    int error = 0;
    while ((error = file->Call(OP_PREVIOUS).error) == 0) ++got;
    calls += got + 2;
    if (!PassEnded(state, error, kErrEndOfFile, got, data.records)) break;
  }
  meter.Report(data.records, len, calls);
}

void Random(benchmark::State& state, uint32_t len, const Variant& variant) {
  const DataFile& data = SharedDataFile(len);
  const std::vector<uint64_t>& numbers = RandomRecordNumbers(data.records);
  PassMeter meter(state);
  auto file = OpenOrSkip(state, data.path, len, variant);
  if (file == nullptr) return;
  std::vector<uintptr_t> args(1);
  uint64_t calls = 0;
  meter.StartPasses();
  for (auto _ : state) {
    uint64_t got = 0;
    int error = 0;
    for (uint64_t n : numbers) {
      args[0] = static_cast<uintptr_t>(n * len + 1);
      if ((error = file->Call(OP_GET, args).error) != 0) break;
      ++got;
    }
    calls += got;
    if (!PassEnded(state, error, 0, got, numbers.size())) break;
  }
  meter.Report(numbers.size(), len, calls);
}

// Reads every record and writes it back in place: OP_NEXT then OP_PUT. Works
// on a copy of the data file, so the shared file stays as it was made.
void Update(benchmark::State& state, uint32_t len, const Variant& variant) {
  const DataFile& data = SharedDataFile(len);
  const std::string path = BenchPath(std::string("UPDATE_") + variant.name + ".DAT");
  std::error_code copy_error;
  std::filesystem::copy_file(
      data.path, path, std::filesystem::copy_options::overwrite_existing, copy_error);
  PassMeter meter(state);
  if (copy_error) {
    state.SkipWithError(("cannot copy " + data.path).c_str());
    return;
  }
  auto file = OpenOrSkip(state, path, len, variant);
  if (file == nullptr) return;
  uint64_t calls = 0;
  meter.StartPasses();
  for (auto _ : state) {
    file->Call(OP_SET);
    uint64_t got = 0;
    int error = 0;
    while ((error = file->Call(OP_NEXT).error) == 0) {
      if ((error = file->Call(OP_PUT).error) != 0) break;
      ++got;
    }
    calls += 2 * got + 2;
    if (!PassEnded(state, error, kErrEndOfFile, got, data.records)) break;
  }
  meter.Report(data.records, len, calls);
}

// Each pass empties the file (not timed), adds every record and flushes
// (not timed: the driver's flush also makes the data durable).
void Append(benchmark::State& state, uint32_t len, const Variant& variant) {
  const DataFile& data = SharedDataFile(len);
  PassMeter meter(state);
  const std::string path = BenchPath(std::string("APPEND_") + variant.name + ".DAT");
  if (FILE* f = fopen(path.c_str(), "wb")) fclose(f);
  auto file = OpenOrSkip(state, path, len, variant);
  if (file == nullptr) return;
  FillRecord(file->Record(), len, 7);
  uint64_t calls = 0;
  meter.StartPasses();
  for (auto _ : state) {
    state.PauseTiming();
    const int emptied = file->Call(OP_EMPTY).error;
    state.ResumeTiming();
    uint64_t put = 0;
    int error = emptied;
    for (; error == 0 && put < data.records; ++put) error = file->Call(OP_ADD).error;
    state.PauseTiming();
    if (error == 0) error = file->Call(OP_FLUSH).error;
    calls += put;
    state.ResumeTiming();
    if (!PassEnded(state, error, 0, put, data.records)) break;
  }
  struct stat st {};
  if (stat(path.c_str(), &st) != 0 || static_cast<uint64_t>(st.st_size) != data.bytes)
    state.SkipWithError("the appended file has the wrong size");
  meter.Report(data.records, len, calls);
}

void Register(const std::string& workload, const Variant& variant, uint32_t len,
              void (*run)(benchmark::State&, uint32_t, const Variant&)) {
  const std::string name = workload + "/" + variant.name + "/" + std::to_string(len);
  benchmark::RegisterBenchmark(name.c_str(), [run, len,
                                              variant](benchmark::State& state) {
    run(state, len, variant);
  })->Unit(benchmark::kMillisecond);
}

// One call per iteration on a 100-byte-record file, open in mode 0x12 with a
// current record. OP_NOOP_92 is served by a row that does nothing, so it
// measures the frame alone; it runs on a file that is only declared.
void FrameCost(benchmark::State& state, int32_t opcode) {
  const DataFile& data = SharedDataFile(100);
  PassMeter meter(state);
  std::unique_ptr<HostFile> file;
  if (opcode == OP_NOOP_92) {
    FileDeclaration declaration;
    declaration.name = data.path;
    declaration.record_len = 100;
    file = std::make_unique<HostFile>(g_entry, declaration);
    file->Call(opcode);  // builds the control block before the passes
  } else {
    file = OpenOrSkip(state, data.path, 100, kDefaultWindow);
    if (file == nullptr) return;
    file->Call(OP_SET);
    file->Call(OP_NEXT);
  }
  meter.StartPasses();
  for (auto _ : state) {
    CallResult r = file->Call(opcode);
    benchmark::DoNotOptimize(r.value);
  }
  meter.Report(1, 0, state.iterations());
}

}  // namespace

const std::vector<uint64_t>& RandomRecordNumbers(uint64_t records) {
  static std::vector<uint64_t> numbers;
  static uint64_t made_for = 0;
  if (made_for != records) {
    std::mt19937_64 generator(kRandomSeed);
    std::uniform_int_distribution<uint64_t> pick(0, records - 1);
    numbers.resize(kRandomReads);
    for (uint64_t& n : numbers) n = pick(generator);
    made_for = records;
  }
  return numbers;
}

void RegisterDriverWorkloads(const DriverLibrary& driver, uint32_t len) {
  g_entry = driver.Entry();
  for (const Variant& v : {kDefaultWindow, kBigWindowBuffered, kShared})
    Register("seq", v, len, Sequential);
  Register("back", kDefaultWindow, len, Backward);
  Register("back", kShared, len, Backward);
  Register("rand", kDefaultWindow, len, Random);
  Register("rand", kShared, len, Random);
  for (const Variant& v : {kDefaultWindow, kBigWindowBuffered, kShared})
    Register("append", v, len, Append);
  Register("update", kDefaultWindow, len, Update);
}

void RegisterRecordLayoutWorkloads(const DriverLibrary& driver) {
  g_entry = driver.Entry();
  for (const Variant& v : {kBigWindowBuffered, kBigWindowFields, kBigWindowOem})
    Register("seq", v, kCustomerRecordLen, Sequential);
}

void RegisterFrameCost(const DriverLibrary& driver) {
  g_entry = driver.Entry();
  for (int32_t opcode : {OP_NOOP_92, OP_POINTER, OP_BYTES}) {
    benchmark::RegisterBenchmark(
        (std::string("frame/") + OpcodeName(opcode) + "/100").c_str(),
        [opcode](benchmark::State& state) { FrameCost(state, opcode); });
  }
}

}  // namespace q9dos
