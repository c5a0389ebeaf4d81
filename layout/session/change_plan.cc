#include "layout/session/change_plan.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "host/host_errors.h"
#include "host/opcodes.h"
#include "layout/base/record_error.h"
#include "layout/session/change_journal.h"

namespace q9dos {

namespace {

// The most bytes one run or one cut entry holds, and so the most the plan
// reads at once: whole records, at least one.
constexpr uint32_t kRunBytes = 64 * 1024;

uint32_t RunLimit(uint32_t length) {
  return std::max(length, kRunBytes / length * length);
}

// Runs of neighbouring overwritten records, their bytes gathered in
// `plan.storage`; their old bytes and new ones journalled.
void PlanOverwrites(DosFile& file, const RecordChange& change, JournalWriter& journal,
                    ChangePlan& plan) {
  const uint32_t length = change.RecordLength();
  const uint32_t limit = RunLimit(length);
  struct Span {
    uint64_t offset;
    size_t at;  // in storage
    uint32_t size;
  };
  std::vector<Span> spans;
  plan.storage.reserve(change.Overwrites().size() * length);
  for (const auto& [position, bytes] : change.Overwrites()) {
    const uint64_t offset = position - 1;
    if (spans.empty() || spans.back().offset + spans.back().size != offset ||
        spans.back().size + length > limit)
      spans.push_back({offset, plan.storage.size(), 0});
    plan.storage.insert(plan.storage.end(), bytes.begin(), bytes.end());
    spans.back().size += length;
  }
  std::vector<uint8_t> old_bytes;
  for (const Span& span : spans) {
    const uint8_t* bytes = plan.storage.data() + span.at;
    old_bytes.resize(span.size);
    ReadFileBytes(file, span.offset, old_bytes.data(), span.size);
    journal.Add(span.offset, JournalEntry::kOverwrite, old_bytes.data(), bytes,
                span.size);
    plan.runs.push_back({span.offset, bytes, span.size});
  }
}

// The records of a replacement that differ from the file's, a block at a
// time, and the file's bytes past the replacement's end.
void PlanReplacement(DosFile& file, const RecordChange& change, JournalWriter& journal,
                     ChangePlan& plan) {
  const uint32_t length = change.RecordLength();
  const uint32_t limit = RunLimit(length);
  const uint8_t* replacement = change.Replacement().data();
  const uint64_t common = std::min(plan.size_before, plan.size_after);
  std::vector<uint8_t> old_bytes(limit);
  for (uint64_t start = 0; start < common; start += limit) {
    const uint32_t block =
        static_cast<uint32_t>(std::min<uint64_t>(limit, common - start));
    ReadFileBytes(file, start, old_bytes.data(), block);
    // A run ends at the end of the block, so that its old bytes are all here.
    std::optional<ChangeRun> run;
    const auto close_run = [&] {
      if (!run) return;
      journal.Add(run->offset, JournalEntry::kOverwrite,
                  old_bytes.data() + (run->offset - start), run->bytes, run->size);
      plan.runs.push_back(*run);
      run.reset();
    };
    // The last record of a file that is no whole number of them (written
    // with force) may be short.
    for (uint32_t at = 0; at < block; at += length) {
      const uint32_t part = std::min(length, block - at);
      const uint64_t offset = start + at;
      if (memcmp(old_bytes.data() + at, replacement + offset, part) == 0) {
        close_run();
      } else if (run) {
        run->size += part;
      } else {
        run = ChangeRun{offset, replacement + offset, part};
      }
    }
    close_run();
  }
  for (uint64_t start = plan.size_after; start < plan.size_before; start += limit) {
    const uint32_t block =
        static_cast<uint32_t>(std::min<uint64_t>(limit, plan.size_before - start));
    ReadFileBytes(file, start, old_bytes.data(), block);
    journal.Add(start, JournalEntry::kCut, old_bytes.data(), nullptr, block);
  }
  if (plan.size_after > plan.size_before) plan.added = replacement + plan.size_before;
}

}  // namespace

uint64_t SizeAfter(const RecordChange& change, uint64_t size_before) {
  return change.ReplacesAll() ? change.Replacement().size()
                              : size_before + change.Appended().size();
}

ChangePlan PlanAndJournal(DosFile& file, const RecordChange& change,
                          uint64_t size_before) {
  ChangePlan plan;
  plan.size_before = size_before;
  plan.size_after = SizeAfter(change, size_before);
  const std::string name = JournalFileName(file.Name());
  {
    JournalWriter journal(file.Name(), change.RecordLength(), plan.size_before,
                          plan.size_after);
    if (change.ReplacesAll()) {
      PlanReplacement(file, change, journal, plan);
    } else {
      PlanOverwrites(file, change, journal, plan);
      if (plan.size_after > plan.size_before) plan.added = change.Appended().data();
    }
    if (plan.Writes()) {
      journal.Finish();
      return plan;
    }
  }
  const int error = RemoveSideFile(name);
  if (error != 0) throw RecordError(error, name + ": cannot remove it");
  return plan;
}

void ReadFileBytes(DosFile& file, uint64_t offset, uint8_t* out, size_t size) {
  const uint32_t capacity = file.Host().RecordLen();
  for (size_t done = 0; done < size;) {
    const uint32_t part = static_cast<uint32_t>(std::min<size_t>(capacity, size - done));
    file.Must(OP_GET_LEN, {static_cast<uintptr_t>(offset + done + 1), part});
    if (file.Host().Fcb()->last_bytes != part)
      throw RecordError(kErrReadFault, file.Name() + ": a record it holds came short");
    memcpy(out + done, file.Host().Record(), part);
    done += part;
  }
}

}  // namespace q9dos
