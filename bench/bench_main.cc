// q9bench: the driver against the page cache's limit and the C library, in
// one run. Loads the driver library as a host does, makes the data files in
// a folder of its own (removed at the end) and runs every benchmark; the
// usual Google Benchmark flags apply (--benchmark_filter, --benchmark_out).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bench/bench_files.h"
#include "bench/customer_layout.h"
#include "bench/pass_meter.h"
#include "bench/workloads.h"
#include "runtime/api/driver_library.h"
#include "runtime/testing/file_service_counter.h"

namespace q9dos {

namespace {
constexpr uint32_t kRecordLengths[] = {16, 100, 1024};
}  // namespace

int Main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

  std::string why;
  DriverLibrary driver;
  const std::string library = std::string(Q9_BINARY_DIR) + "/libq9dosx.so";
  if (DriverLibrary::Load(library, &driver, &why) != 0) {
    fprintf(stderr, "q9bench: %s\n", why.c_str());
    return 1;
  }
  if (!MakeBenchFolder(&why)) {
    fprintf(stderr, "q9bench: %s\n", why.c_str());
    return 1;
  }
  benchmark::AddCustomContext("data_file_bytes", std::to_string(BenchFileBytes()));
  benchmark::AddCustomContext("random_seed", std::to_string(kRandomSeed));
  fprintf(stderr, "q9bench: data files of %llu bytes, random seed %u\n",
          static_cast<unsigned long long>(BenchFileBytes()), kRandomSeed);

  FileServiceCounter counter;
  SetRunCounter(&counter);
  for (uint32_t len : kRecordLengths) {
    RegisterBaselines(len);
    RegisterDriverWorkloads(driver, len);
  }
  RegisterSequentialBaselines(kCustomerRecordLen);
  RegisterRecordLayoutWorkloads(driver);
  RegisterFrameCost(driver);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  SetRunCounter(nullptr);
  RemoveBenchFolder();
  return 0;
}

}  // namespace q9dos

int main(int argc, char** argv) { return q9dos::Main(argc, argv); }
