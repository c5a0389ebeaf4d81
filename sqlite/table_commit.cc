#include "sqlite/table_commit.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "host/host_errors.h"
#include "host/opcodes.h"
#include "layout/base/crc32.h"
#include "layout/base/record_error.h"
#include "layout/session/guarded_change.h"
#include "sqlite/append_check.h"

namespace q9dos {

namespace {

// How long a commit waits for another program to give up the file's locks.
constexpr int32_t kLockWaitMs = 5000;

// "" or the first record that the transaction read which no longer holds
// what it read. Neighbouring records are read back together, as many as
// the handle's record holds.
std::string ReadsProblem(DosTable* table, DosFile* file) {
  const uint32_t length = table->source->RecordLength();
  const uint32_t capacity = file->Host().RecordLen() / length;
  std::vector<std::pair<uint32_t, uint32_t>> reads(table->reads.begin(),
                                                   table->reads.end());
  std::sort(reads.begin(), reads.end());
  for (size_t first = 0; first < reads.size();) {
    size_t count = 1;
    while (first + count < reads.size() && count < capacity &&
           reads[first + count].first == reads[first].first + count * length)
      ++count;
    const uint32_t bytes = static_cast<uint32_t>(count * length);
    const CallResult result = file->Call(OP_GET_LEN, {reads[first].first, bytes});
    if (result.error != kErrEndOfFile) file->Check(OP_GET_LEN, result);
    const uint32_t got = result.error == 0 ? file->Host().Fcb()->last_bytes : 0;
    for (size_t i = 0; i < count; ++i) {
      const uint8_t* record = file->Host().Record() + i * length;
      if (got < (i + 1) * length || Crc32(record, length) != reads[first + i].second)
        return "the record at position " + std::to_string(reads[first + i].first) +
               " was changed by another program since this transaction read it";
    }
    first += count;
  }
  return "";
}

// "" or why the pending writes cannot go to the file as it is now.
std::string CommitProblem(DosTable* table, DosFile* file, uint64_t size) {
  const PendingWrites& pending = *table->pending;
  const uint32_t length = table->source->RecordLength();
  if (pending.HasAppends()) {
    const std::string problem =
        AppendProblem(table->source->Arguments().file, size, length,
                      pending.AppendCount(), IsOpenShared(file));
    if (!problem.empty()) return problem;
  }
  std::map<uint32_t, const std::vector<uint8_t>*> expected;  // position -> bytes read
  for (const PendingWrites::Write& write : pending.Writes())
    if (!write.original.empty()) expected.emplace(write.position, &write.original);
  for (const auto& [position, original] : expected) {
    const CallResult result = file->Call(OP_GET_LEN, {position, length});
    if (result.error != kErrEndOfFile) file->Check(OP_GET_LEN, result);
    if (result.error != 0 || file->Host().Fcb()->last_bytes < length ||
        memcmp(file->Host().Record(), original->data(), length) != 0)
      return "the record at position " + std::to_string(position) +
             " was changed by another program since this transaction read it";
  }
  return ReadsProblem(table, file);
}

// The records the transaction writes: each rewritten record of the file
// once, with its last bytes, and the appends in order (a rewrite of an
// append changes the append's bytes).
RecordChange ChangeOf(const PendingWrites& pending, uint32_t length) {
  RecordChange change(length);
  for (const PendingWrites::Write& write : pending.Writes())
    if (!write.append && !write.original.empty())
      change.Overwrite(write.position, pending.Find(write.position));
  for (uint32_t position : pending.AppendedPositions())
    change.Append(pending.Find(position), length);
  return change;
}

}  // namespace

int CommitPendingWrites(DosTable* table) {
  if (table->pending == nullptr || table->pending->Empty()) return SQLITE_OK;
  bool stale = false;
  try {
    // A block handle, where the source has them, writes many records in
    // one call.
    BorrowedFile file(table->source.get(), /*block=*/true);
    const RecordChange change = ChangeOf(*table->pending, table->source->RecordLength());
    ChangeOptions options;
    options.lock_wait_ms = kLockWaitMs;
    try {
      ApplyChange(*file.get(), change, options, [&](DosFile& locked, uint64_t size) {
        std::string problem = CommitProblem(table, &locked, size);
        stale = !problem.empty();
        return problem;
      });
    } catch (...) {
      // The other open files may hold the bytes of the failed writes.
      table->source->CloseIdleFilesExcept(file.get());
      throw;
    }
    table->source->CloseIdleFilesExcept(file.get());
    return SQLITE_OK;
  } catch (const ChangeRefused& refused) {
    return TableError(table, SQLITE_BUSY,
                      std::string("commit: ") + refused.what() +
                          (stale ? " (ROLLBACK, then run the transaction again)"
                                 : " (COMMIT again to retry)"));
  } catch (...) {
    return TableError(table, SQLITE_IOERR, "commit: " + DescribeCurrentException());
  }
}

}  // namespace q9dos
