// The baselines: the same workloads with plain calls on the same files.
//   raw       1 MiB pread/pwrite blocks and a memcpy per record: the page
//             cache's limit
//   stdio     fread/fwrite per record, the C library's default buffer
//   stdio64k  the same with a 64 KiB buffer (setvbuf)
//   pread     one pread or pwrite per record, no buffer at all
//   sys42     the system calls that a shared, unbuffered file (open mode
//             0x42) cannot do without, per record, made directly: the
//             length (fstat) and a pread; for appends the lock on the first
//             byte, the length, a pwrite and the unlock. The floor for the
//             driver's dos42 variant.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "bench/bench_files.h"
#include "bench/pass_meter.h"
#include "bench/workloads.h"

namespace q9dos {

namespace {

// The byte budget for one raw read or write. RecordsPerBlock rounds it down to whole records.
constexpr size_t kRawBlock = 1u << 20;
// The buffer size that the stdio64k variants give to setvbuf. The plain stdio variants keep the C
// library's default size.
constexpr size_t kStdioBuffer = 64u << 10;

// Records per raw block: whole records only, so none straddles two blocks.
uint64_t RecordsPerBlock(uint32_t record_len) {
  // For 100-byte records this gives 1048576 / 100 = 10485 records, a block of 1048500 bytes. A
  // record longer than 1 MiB gives 0, which is raised to 1, so the block grows to one record.
  return std::max<uint64_t>(1, kRawBlock / record_len);
}

// Adds O_CLOEXEC to the flags. Mode 0644 applies only when the flags include O_CREAT. On failure
// it marks the benchmark skipped and returns the negative descriptor, so the caller must return
// before its timed loop.
int OpenOrSkip(benchmark::State& state, const std::string& path, int flags) {
  const int fd = open(path.c_str(), flags | O_CLOEXEC, 0644);
  if (fd < 0) state.SkipWithError(("cannot open " + path).c_str());
  return fd;
}

// The caller owns the vector and keeps it until after fclose, because the stream keeps using that
// memory as its buffer. A null `buffer` leaves the library's default buffer in place.
FILE* OpenStreamOrSkip(benchmark::State& state, const std::string& path, const char* how,
                       std::vector<char>* buffer) {
  FILE* f = fopen(path.c_str(), how);
  if (f == nullptr) {
    state.SkipWithError(("cannot open " + path).c_str());
    return nullptr;
  }
  if (buffer != nullptr) {
    buffer->resize(kStdioBuffer);
    // setvbuf must come before any read or write on the stream, so it is called right after fopen.
    setvbuf(f, buffer->data(), _IOFBF, buffer->size());
  }
  return f;
}

void CheckCount(benchmark::State& state, uint64_t got, uint64_t expected) {
  // Marks the benchmark failed, with both counts in the message, when a pass moved a different
  // number of records than the workload's total.
  if (got != expected)
    state.SkipWithError(
        ("moved " + std::to_string(got) + " records, not " + std::to_string(expected))
            .c_str());
}

// The file's length, as a shared file reads it before each record.
off_t LengthOf(int fd) {
  struct stat st {};
  // Returns -1 when fstat fails. Every record offset is at least 0, so SharedRead treats -1 as the
  // end of the file.
  return fstat(fd, &st) == 0 ? st.st_size : -1;
}

// Takes (F_WRLCK) or releases (F_UNLCK) an open-file-description lock on the
// first byte, as a shared write does around each record.
bool LockFirstByte(int fd, short type) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = 0;
  fl.l_len = 1;
  // F_OFD_SETLK does not wait: if the byte is locked through another open file description, the
  // call fails at once and this returns false.
  return fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

// Reads record `n` after asking for the file's length; false at the end.
bool SharedRead(int fd, uint8_t* record, uint32_t len, uint64_t n) {
  const off_t at = static_cast<off_t>(n * len);
  // There are two system calls per record, and && skips the pread when the length is at or below
  // the record's start. For 100-byte records, record 3 starts at 300: a 300-byte file ends the
  // walk at the length check, while a 350-byte file ends it at the short pread.
  return LengthOf(fd) > at && pread(fd, record, len, at) == len;
}

// --- sequential reads -------------------------------------------------------

// The frame of every baseline on a plain descriptor: open, one untimed set
// up, then per timed pass `pass(fd, record)`, which returns the records it
// read; each pass must read `expected` of them.
template <typename Pass>
void FdReadPasses(benchmark::State& state, uint32_t len, const DataFile& data,
                  uint64_t expected, Pass pass) {
  PassMeter meter(state);
  const int fd = OpenOrSkip(state, data.path, O_RDONLY);
  if (fd < 0) return;
  std::vector<uint8_t> record(len);
  // The open and the record buffer are set up before StartPasses, so they stay outside the passes.
  meter.StartPasses();
  for (auto _ : state) CheckCount(state, pass(fd, record.data()), expected);
  close(fd);
  // The third argument is the count that the driver workloads report as calls. Plain calls report
  // 0.
  meter.Report(expected, len, 0);
}

void SeqRaw(benchmark::State& state, uint32_t len) {
  const DataFile& data = SharedDataFile(len);
  PassMeter meter(state);
  const int fd = OpenOrSkip(state, data.path, O_RDONLY);
  if (fd < 0) return;
  // The block holds whole records only, so every record in it can be copied out without crossing a
  // block boundary.
  std::vector<uint8_t> block(RecordsPerBlock(len) * len), record(len);
  meter.StartPasses();
  for (auto _ : state) {
    uint64_t got = 0;
    off_t at = 0;
    // Reads blocks until pread returns 0 at the end of the file, or -1. `at` advances by the bytes
    // actually returned.
    for (ssize_t n; (n = pread(fd, block.data(), block.size(), at)) > 0;) {
      // The condition i + len <= n keeps each copy inside the bytes returned. With 100-byte
      // records, a 1048500-byte read yields 10485 copies.
      for (ssize_t i = 0; i + len <= n; i += len, ++got) {
        memcpy(record.data(), &block[i], len);
        // Without this, the copy into a buffer that is never read could be dropped as dead code.
        benchmark::DoNotOptimize(record.data());
      }
      at += n;
    }
    CheckCount(state, got, data.records);
  }
  close(fd);
  meter.Report(data.records, len, 0);
}

void SeqStdio(benchmark::State& state, uint32_t len, bool big_buffer) {
  const DataFile& data = SharedDataFile(len);
  PassMeter meter(state);
  std::vector<char> buffer;
  FILE* f = OpenStreamOrSkip(state, data.path, "rb", big_buffer ? &buffer : nullptr);
  if (f == nullptr) return;
  std::vector<uint8_t> record(len);
  meter.StartPasses();
  for (auto _ : state) {
    // rewind moves back to the start and clears the end-of-file flag. Without it, every pass after
    // the first would read nothing.
    rewind(f);
    uint64_t got = 0;
    // With a size of len and a count of 1, fread returns 1 only for a whole record. A short tail
    // ends the loop.
    while (fread(record.data(), len, 1, f) == 1) {
      benchmark::DoNotOptimize(record.data());
      ++got;
    }
    CheckCount(state, got, data.records);
  }
  fclose(f);
  meter.Report(data.records, len, 0);
}

void SeqPread(benchmark::State& state, uint32_t len) {
  const DataFile& data = SharedDataFile(len);
  FdReadPasses(state, len, data, data.records, [len](int fd, uint8_t* record) {
    uint64_t got = 0;
    // One pread per record at offsets 0, len, 2*len and so on. The walk stops at the first call
    // that returns 0 or -1.
    for (off_t at = 0; pread(fd, record, len, at) > 0; at += len) {
      benchmark::DoNotOptimize(record);
      ++got;
    }
    return got;
  });
}

void SeqSys42(benchmark::State& state, uint32_t len) {
  const DataFile& data = SharedDataFile(len);
  FdReadPasses(state, len, data, data.records, [len](int fd, uint8_t* record) {
    uint64_t got = 0;
    // `got` is also the next record number, so each record costs an fstat plus a pread.
    while (SharedRead(fd, record, len, got)) {
      benchmark::DoNotOptimize(record);
      ++got;
    }
    return got;
  });
}

// --- backward reads ---------------------------------------------------------

void BackRaw(benchmark::State& state, uint32_t len) {
  const DataFile& data = SharedDataFile(len);
  PassMeter meter(state);
  const int fd = OpenOrSkip(state, data.path, O_RDONLY);
  if (fd < 0) return;
  const uint64_t per_block = RecordsPerBlock(len);
  std::vector<uint8_t> block(per_block * len), record(len);
  meter.StartPasses();
  for (auto _ : state) {
    uint64_t got = 0;
    for (uint64_t end = data.records; end > 0;) {
      // Walks blocks from the end of the file, each covering the records [first, end). With 25000
      // records and 10485 per block, the blocks are 14515..24999, then 4030..14514, then a short
      // block 0..4029.
      const uint64_t first = end > per_block ? end - per_block : 0;
      const size_t size = (end - first) * len;
      // A failed or short read ends the pass early, and CheckCount then reports the shortfall.
      if (pread(fd, block.data(), size, static_cast<off_t>(first * len)) !=
          static_cast<ssize_t>(size))
        break;
      // Copies a block's records from last to first, so the records come out in strictly
      // descending order across the whole pass.
      for (uint64_t i = end - first; i-- > 0; ++got) {
        memcpy(record.data(), &block[i * len], len);
        benchmark::DoNotOptimize(record.data());
      }
      end = first;
    }
    CheckCount(state, got, data.records);
  }
  close(fd);
  meter.Report(data.records, len, 0);
}

void BackStdio(benchmark::State& state, uint32_t len) {
  const DataFile& data = SharedDataFile(len);
  PassMeter meter(state);
  FILE* f = OpenStreamOrSkip(state, data.path, "rb", nullptr);
  if (f == nullptr) return;
  std::vector<uint8_t> record(len);
  meter.StartPasses();
  for (auto _ : state) {
    uint64_t got = 0;
    // With an unsigned counter, `i-- > 0` runs i from records-1 down to 0 and stops without
    // wrapping.
    for (uint64_t i = data.records; i-- > 0; ++got) {
      // A seek is needed before each fread, because reading a record leaves the position just past
      // it, 2*len bytes beyond the start of the record wanted next.
      if (fseeko(f, static_cast<off_t>(i * len), SEEK_SET) != 0 ||
          fread(record.data(), len, 1, f) != 1)
        break;
      benchmark::DoNotOptimize(record.data());
    }
    CheckCount(state, got, data.records);
  }
  fclose(f);
  meter.Report(data.records, len, 0);
}

void BackPread(benchmark::State& state, uint32_t len) {
  const DataFile& data = SharedDataFile(len);
  FdReadPasses(state, len, data, data.records, [&](int fd, uint8_t* record) {
    uint64_t got = 0;
    for (uint64_t i = data.records; i-- > 0; ++got) {
      if (pread(fd, record, len, static_cast<off_t>(i * len)) != len) break;
      benchmark::DoNotOptimize(record);
    }
    return got;
  });
}

void BackSys42(benchmark::State& state, uint32_t len) {
  const DataFile& data = SharedDataFile(len);
  FdReadPasses(state, len, data, data.records, [&](int fd, uint8_t* record) {
    uint64_t got = 0;
    for (uint64_t i = data.records; i-- > 0; ++got) {
      if (!SharedRead(fd, record, len, i)) break;
      benchmark::DoNotOptimize(record);
    }
    return got;
  });
}

// --- random reads -----------------------------------------------------------

void RandPread(benchmark::State& state, uint32_t len) {
  const DataFile& data = SharedDataFile(len);
  // This is the same cached list that the driver's random workload uses, so both read the same
  // records in the same order.
  const std::vector<uint64_t>& numbers = RandomRecordNumbers(data.records);
  FdReadPasses(state, len, data, numbers.size(), [&](int fd, uint8_t* record) {
    uint64_t got = 0;
    for (uint64_t n : numbers) {
      // A failed read is left uncounted but does not stop the pass, so CheckCount sees how many
      // records were missed.
      got += pread(fd, record, len, static_cast<off_t>(n * len)) == len;
      benchmark::DoNotOptimize(record);
    }
    return got;
  });
}

void RandStdio(benchmark::State& state, uint32_t len) {
  const DataFile& data = SharedDataFile(len);
  const std::vector<uint64_t>& numbers = RandomRecordNumbers(data.records);
  PassMeter meter(state);
  FILE* f = OpenStreamOrSkip(state, data.path, "rb", nullptr);
  if (f == nullptr) return;
  std::vector<uint8_t> record(len);
  meter.StartPasses();
  for (auto _ : state) {
    uint64_t got = 0;
    for (uint64_t n : numbers) {
      // && skips the fread when the seek fails. Either kind of failure leaves that record
      // uncounted.
      got += fseeko(f, static_cast<off_t>(n * len), SEEK_SET) == 0 &&
             fread(record.data(), len, 1, f) == 1;
      benchmark::DoNotOptimize(record.data());
    }
    CheckCount(state, got, numbers.size());
  }
  fclose(f);
  meter.Report(numbers.size(), len, 0);
}

void RandSys42(benchmark::State& state, uint32_t len) {
  const DataFile& data = SharedDataFile(len);
  const std::vector<uint64_t>& numbers = RandomRecordNumbers(data.records);
  FdReadPasses(state, len, data, numbers.size(), [&](int fd, uint8_t* record) {
    uint64_t got = 0;
    for (uint64_t n : numbers) {
      // Each random record costs an fstat and a pread, just as in the sequential and backward
      // sys42 walks.
      got += SharedRead(fd, record, len, n);
      benchmark::DoNotOptimize(record);
    }
    return got;
  });
}

// --- appends ----------------------------------------------------------------
// Each pass starts from an empty file (not timed) and ends with everything
// handed to the system; the final flush of a buffer is not timed, as for the
// driver, whose flush also makes the data durable.

void AppendRaw(benchmark::State& state, uint32_t len) {
  const DataFile& data = SharedDataFile(len);
  PassMeter meter(state);
  // One file, reused by every pass and cut to zero at the start of each.
  const std::string path = BenchPath("APPEND_RAW.DAT");
  const int fd = OpenOrSkip(state, path, O_CREAT | O_RDWR);
  if (fd < 0) return;
  const uint64_t per_block = RecordsPerBlock(len);
  std::vector<uint8_t> block(per_block * len), record(len);
  FillRecord(record.data(), len, 7);
  meter.StartPasses();
  for (auto _ : state) {
    // Truncation is kept out of the timing, so each pass times only filling blocks and writing
    // them to an empty file.
    state.PauseTiming();
    bool ok = ftruncate(fd, 0) == 0;
    state.ResumeTiming();
    off_t at = 0;
    uint64_t filled = 0;
    for (uint64_t i = 0; i < data.records; ++i) {
      // Records are copied into the block. When the block is full, one pwrite sends it out and the
      // offset advances by a whole block.
      memcpy(&block[filled * len], record.data(), len);
      if (++filled == per_block) {
        ok &= pwrite(fd, block.data(), block.size(), at) ==
              static_cast<ssize_t>(block.size());
        at += static_cast<off_t>(block.size());
        filled = 0;
      }
    }
    state.PauseTiming();
    // The last partial block is written untimed. For example, 1000000 records of 100 bytes at
    // 10485 per block leave 1000000 - 95*10485 = 3925 records. When nothing is left, this is a
    // 0-byte pwrite, which returns 0 and counts as success.
    ok &=
        pwrite(fd, block.data(), filled * len, at) == static_cast<ssize_t>(filled * len);
    if (!ok) state.SkipWithError("a write failed");
    state.ResumeTiming();
  }
  close(fd);
  meter.Report(data.records, len, 0);
}

void AppendStdio(benchmark::State& state, uint32_t len, bool big_buffer) {
  const DataFile& data = SharedDataFile(len);
  PassMeter meter(state);
  const std::string path = BenchPath("APPEND_STDIO.DAT");
  std::vector<char> buffer;
  FILE* f = OpenStreamOrSkip(state, path, "wb", big_buffer ? &buffer : nullptr);
  if (f == nullptr) return;
  std::vector<uint8_t> record(len);
  FillRecord(record.data(), len, 7);
  meter.StartPasses();
  for (auto _ : state) {
    state.PauseTiming();
    bool ok =
        fflush(f) == 0 && ftruncate(fileno(f), 0) == 0 && fseeko(f, 0, SEEK_SET) == 0;
    state.ResumeTiming();
    uint64_t put = 0;
    // fwrite returns 1 for each whole record taken by the stream, so `put` counts the records
    // handed over.
    for (uint64_t i = 0; i < data.records; ++i) put += fwrite(record.data(), len, 1, f);
    state.PauseTiming();
    // The final flush, which hands the buffered tail to the system, is untimed, as with the raw
    // block tail.
    ok &= fflush(f) == 0 && put == data.records;
    if (!ok) state.SkipWithError("a write failed");
    state.ResumeTiming();
  }
  fclose(f);
  meter.Report(data.records, len, 0);
}

void AppendPwrite(benchmark::State& state, uint32_t len) {
  const DataFile& data = SharedDataFile(len);
  PassMeter meter(state);
  const std::string path = BenchPath("APPEND_PWRITE.DAT");
  const int fd = OpenOrSkip(state, path, O_CREAT | O_RDWR);
  if (fd < 0) return;
  std::vector<uint8_t> record(len);
  FillRecord(record.data(), len, 7);
  meter.StartPasses();
  for (auto _ : state) {
    state.PauseTiming();
    bool ok = ftruncate(fd, 0) == 0;
    state.ResumeTiming();
    off_t at = 0;
    for (uint64_t i = 0; i < data.records; ++i, at += len)
      ok &= pwrite(fd, record.data(), len, at) == len;
    if (!ok) state.SkipWithError("a write failed");
  }
  close(fd);
  meter.Report(data.records, len, 0);
}

void AppendSys42(benchmark::State& state, uint32_t len) {
  const DataFile& data = SharedDataFile(len);
  PassMeter meter(state);
  const std::string path = BenchPath("APPEND_SYS42.DAT");
  const int fd = OpenOrSkip(state, path, O_CREAT | O_RDWR);
  if (fd < 0) return;
  std::vector<uint8_t> record(len);
  FillRecord(record.data(), len, 7);
  meter.StartPasses();
  for (auto _ : state) {
    state.PauseTiming();
    bool ok = ftruncate(fd, 0) == 0;
    state.ResumeTiming();
    // The loop stops at the first failure. Each record takes four calls: lock, fstat, pwrite at
    // the length just read, and unlock.
    for (uint64_t i = 0; ok && i < data.records; ++i) {
      ok = LockFirstByte(fd, F_WRLCK);
      // The length is read while the lock is held, and the record goes there, so the file grows by
      // len each time: 0, 100, 200 and so on for 100-byte records.
      const off_t at = LengthOf(fd);
      // The check at >= 0 keeps a failed fstat from reaching pwrite.
      ok &= at >= 0 && pwrite(fd, record.data(), len, at) == len;
      // The unlock runs even when the write failed, and its result is folded into ok.
      ok &= LockFirstByte(fd, F_UNLCK);
    }
    if (!ok) state.SkipWithError("a lock or write failed");
  }
  close(fd);
  meter.Report(data.records, len, 0);
}

void Register(const std::string& name, uint32_t len,
              std::function<void(benchmark::State&)> run) {
  // The name is the workload and its length, such as seq/raw/100. Times are reported in
  // milliseconds.
  benchmark::RegisterBenchmark((name + "/" + std::to_string(len)).c_str(),
                               [run](benchmark::State& state) { run(state); })
      ->Unit(benchmark::kMillisecond);
}

}  // namespace

// Only the three sequential baselines are registered here. bench_main also calls this alone for
// the 150-byte customer records.
void RegisterSequentialBaselines(uint32_t len) {
  using S = benchmark::State;
  Register("seq/raw", len, [len](S& s) { SeqRaw(s, len); });
  Register("seq/stdio", len, [len](S& s) { SeqStdio(s, len, false); });
  Register("seq/stdio64k", len, [len](S& s) { SeqStdio(s, len, true); });
}

void RegisterBaselines(uint32_t len) {
  using S = benchmark::State;
  // The sequential baselines come first, then the pread and sys42 reads, the backward and random
  // reads, and the appends.
  RegisterSequentialBaselines(len);
  Register("seq/pread", len, [len](S& s) { SeqPread(s, len); });
  Register("seq/sys42", len, [len](S& s) { SeqSys42(s, len); });
  Register("back/raw", len, [len](S& s) { BackRaw(s, len); });
  Register("back/stdio", len, [len](S& s) { BackStdio(s, len); });
  Register("back/pread", len, [len](S& s) { BackPread(s, len); });
  Register("back/sys42", len, [len](S& s) { BackSys42(s, len); });
  Register("rand/stdio", len, [len](S& s) { RandStdio(s, len); });
  Register("rand/pread", len, [len](S& s) { RandPread(s, len); });
  Register("rand/sys42", len, [len](S& s) { RandSys42(s, len); });
  Register("append/raw", len, [len](S& s) { AppendRaw(s, len); });
  Register("append/stdio", len, [len](S& s) { AppendStdio(s, len, false); });
  Register("append/stdio64k", len, [len](S& s) { AppendStdio(s, len, true); });
  Register("append/pwrite", len, [len](S& s) { AppendPwrite(s, len); });
  Register("append/sys42", len, [len](S& s) { AppendSys42(s, len); });
}

}  // namespace q9dos
