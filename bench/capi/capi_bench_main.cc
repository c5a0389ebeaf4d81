// q9apibench: the C API's batch read against `q9dos export --format csv`
// and a plain walk (q9dos_next, one OP_NEXT per record) over the same file
// of customer records: examples/customers.dat repeated to 1,000,000 records
// (150 MB), page cache warm. Each figure is the best of three runs.
//
//   q9apibench [records] [q9dos]
//
// `q9dos` defaults to the program beside q9apibench. The file is made in
// $TMPDIR (else /tmp) and removed at the end.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "q9dos/q9dos.h"

namespace q9dos {

namespace fs = std::filesystem;

namespace {

// The most records that one q9dos_read_batch call is asked for.
constexpr size_t kBatchRecords = 4096;
// The byte area given to each text or bytes column in a batch.
constexpr size_t kTextBytes = 256 * 1024;

// Prints what failed together with the library's last error message, then exits with status 1.
[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "q9apibench: %s: %s\n", what.c_str(), q9dos_last_error());
  std::exit(1);
}

// Repeats the example file until it holds `records` records.
void MakeFile(const std::string& path, uint64_t records) {
  std::ifstream in(std::string(Q9_SOURCE_DIR) + "/examples/customers.dat",
                   std::ios::binary);
  const std::string example((std::istreambuf_iterator<char>(in)), {});
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  // Uses the example as whole 150-byte records. Each copy adds per_copy records, and the last copy
  // adds only what is still needed. A 3000-byte example gives 20 records per copy, so 1,000,000
  // records take 50000 copies.
  const uint64_t per_copy = example.size() / 150;
  for (uint64_t written = 0; written < records; written += per_copy) {
    const uint64_t take = std::min(per_copy, records - written);
    out.write(example.data(), static_cast<std::streamsize>(take * 150));
  }
  // The stream state is checked once, after all the writes.
  if (!out) {
    std::fprintf(stderr, "q9apibench: cannot write %s\n", path.c_str());
    std::exit(1);
  }
}

// Runs `run` three times, timing each with steady_clock, and returns the shortest time in seconds.
// Any real time beats the starting value of 1e30.
double BestOfThree(const std::function<void()>& run) {
  double best = 1e30;
  for (int i = 0; i < 3; ++i) {
    const auto start = std::chrono::steady_clock::now();
    run();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    best = std::min(best, took.count());
  }
  return best;
}

q9dos_file* Open(const std::string& path, const q9dos_layout* layout,
                 const q9dos_open_options& options) {
  q9dos_file* file = nullptr;
  if (q9dos_open(path.c_str(), layout, &options, &file) != 0) Fail("open " + path);
  return file;
}

uint64_t Walk(const std::string& path, const q9dos_layout* layout,
              const q9dos_open_options& options) {
  q9dos_file* file = Open(path, layout, options);
  uint64_t count = 0;
  int result;
  while ((result = q9dos_next(file)) == 0) ++count;
  // Only Q9DOS_END counts as a clean end. Any other result exits the program.
  if (result != Q9DOS_END) Fail("walk");
  q9dos_close(file);
  return count;
}

// Every column in the kind it is best taken in.
uint64_t Batches(const std::string& path, const q9dos_layout* layout,
                 const q9dos_open_options& options) {
  const size_t columns = q9dos_layout_column_count(layout);
  std::vector<q9dos_column_batch> batch(columns);
  std::vector<std::vector<uint64_t>> values(columns,
                                            std::vector<uint64_t>(kBatchRecords + 1));
  std::vector<std::vector<char>> bytes(columns);
  // Each column gets a batch entry of its own kind, taken from the layout. Only text and bytes
  // columns get a byte area.
  for (size_t c = 0; c < columns; ++c) {
    q9dos_column_info info;
    q9dos_layout_column(layout, c, &info);
    batch[c] = q9dos_column_batch{};
    batch[c].column = c;
    batch[c].kind = info.kind;
    batch[c].values = values[c].data();
    if (info.kind == Q9DOS_KIND_TEXT || info.kind == Q9DOS_KIND_BYTES) {
      bytes[c].resize(kTextBytes);
      batch[c].bytes = bytes[c].data();
      batch[c].bytes_capacity = kTextBytes;
    }
  }
  q9dos_file* file = Open(path, layout, options);
  uint64_t count = 0;
  size_t read = 0;
  int result;
  // Each call fills up to kBatchRecords records and stores how many in `read`. Batches continue
  // until a call returns nonzero.
  while ((result = q9dos_read_batch(file, batch.data(), columns, kBatchRecords, &read)) ==
         0)
    count += read;
  if (result != Q9DOS_END) Fail("batch");
  q9dos_close(file);
  return count;
}

}  // namespace

int Main(int argc, char** argv) {
  // The first argument is the record count, which defaults to 1,000,000.
  const uint64_t records = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1000000;
  const std::string q9dos =
      argc > 2 ? argv[2]
               : (fs::canonical("/proc/self/exe").parent_path() / "q9dos").string();
  const char* tmp = std::getenv("TMPDIR");
  // The process id in the folder name keeps two runs from sharing a folder.
  const fs::path folder = fs::path(tmp != nullptr ? tmp : "/tmp") /
                          ("q9apibench-" + std::to_string(getpid()));
  fs::create_directories(folder);
  const std::string path = (folder / "customers.dat").string();
  const std::string layout_path =
      std::string(Q9_SOURCE_DIR) + "/examples/customers.layout";
  MakeFile(path, records);

  q9dos_layout* layout = nullptr;
  if (q9dos_layout_load(layout_path.c_str(), &layout) != 0) Fail("layout");
  const q9dos_open_options shared{0, nullptr, nullptr, 0};  // 0x40
  const q9dos_open_options windowed{0x12, nullptr, "/FILEBUFFERS=128",
                                    0};  // 64 KiB window

  Walk(path, layout, shared);  // the page cache holds the file from here on
  struct Row {
    const char* name;
    double seconds;
  };
  std::vector<Row> rows;
  uint64_t counted = 0;
  // The export runs as a child process through std::system, with all output discarded. A nonzero
  // status exits the program.
  rows.push_back({"export csv (q9dos, 0x40)", BestOfThree([&] {
                    const std::string command =
                        q9dos + " export " + path + " -l " + layout_path +
                        " --format csv -o /dev/null >/dev/null 2>&1";
                    if (std::system(command.c_str()) != 0) Fail("q9dos export");
                  })});
  rows.push_back({"walk q9dos_next (0x40)",
                  BestOfThree([&] { counted = Walk(path, layout, shared); })});
  rows.push_back({"batch all columns (0x40)",
                  BestOfThree([&] { counted = Batches(path, layout, shared); })});
  rows.push_back({"walk q9dos_next (0x12, 64 KiB)",
                  BestOfThree([&] { counted = Walk(path, layout, windowed); })});
  rows.push_back({"batch all columns (0x12, 64 KiB)",
                  BestOfThree([&] { counted = Batches(path, layout, windowed); })});
  // Only the last timed run's count is checked, because each run overwrites `counted`.
  if (counted != records) {
    std::fprintf(stderr, "q9apibench: read %llu of %llu records\n",
                 static_cast<unsigned long long>(counted),
                 static_cast<unsigned long long>(records));
    return 1;
  }
  std::printf("%llu records of 150 bytes, %zu columns, batches of %zu\n",
              static_cast<unsigned long long>(records), q9dos_layout_column_count(layout),
              kBatchRecords);
  std::printf("%-34s %9s %12s %10s\n", "", "seconds", "records/s", "/ export");
  // Each row shows the best time in seconds, the records per second, and the ratio to the export
  // row. For example, 0.5 s for 1,000,000 records is 2,000,000 records/s.
  for (const Row& row : rows)
    std::printf("%-34s %9.3f %12.0f %10.3f\n", row.name, row.seconds,
                static_cast<double>(records) / row.seconds,
                row.seconds / rows[0].seconds);
  // Each batch row is divided by the walk row that used the same options, so a value below 1 means
  // the batch read was faster.
  std::printf("batch / walk: %.2f (0x40), %.2f (0x12, 64 KiB)\n",
              rows[2].seconds / rows[1].seconds, rows[4].seconds / rows[3].seconds);
  q9dos_layout_free(layout);
  fs::remove_all(folder);
  return 0;
}

}  // namespace q9dos

int main(int argc, char** argv) { return q9dos::Main(argc, argv); }
