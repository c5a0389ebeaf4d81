// q9dos diff: the records of two files of one layout that differ, field by
// field. Records are paired by position, or with --key by the value of a
// key field; a record without a partner is only in one file. Both files
// are read shared and read-only, each under a reader slot, so that a change
// of ours to either is seen whole or not at all.
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "host/host_errors.h"
#include "host/opcodes.h"
#include "host/records.h"
#include "layout/base/record_error.h"
#include "layout/codec/field_codec.h"
#include "layout/session/change_locks.h"
#include "layout/session/record_reader.h"
#include "tools/q9dos/commands.h"
#include "tools/q9dos/csv_text.h"
#include "tools/q9dos/record_options.h"
#include "tools/q9dos/record_source.h"
#include "tools/q9dos/usage_error.h"

namespace q9dos {

namespace {

// Filled by the command line before RunDiff runs. `format` is already limited to text or csv by
// the option's check, and RunDiff only tests it for "csv".
struct DiffOptions {
  std::string a;
  std::string b;
  RecordSource record;
  std::string key;              // a column name; empty: pair by position
  std::string format = "text";  // text, csv
};

// One side of the comparison: an open file and its records' values.
class Side {
 public:
  // Opens the file read-only in the session's mode and only then takes the reading lock. `layout_`
  // is a reference, so the layout must outlive the Side; in RunDiff it is a local declared before
  // both Sides.
  Side(const DriverSession& session, const std::string& name, const RecordLayout& layout)
      : name_(name), layout_(layout) {
    file_ = session.Declare(name, layout.RecordSize(), layout.Descriptor());
    file_->Must(OP_OPEN, {session.OpenMode(kModeRead)});
    reading_.Take(name, kDefaultLockWaitMs);
  }
  const std::string& Name() const { return name_; }
  DosFile& File() { return *file_; }
  // The value texts of the columns of the record in the file's buffer.
  std::vector<std::string> Values(const std::vector<size_t>& columns) const {
    std::vector<std::string> values;
    const uint8_t* record = file_->Host().Record();
    for (size_t c : columns) {
      const Column& column = layout_.Columns()[c];
      values.push_back(
          DecodeElement(column.field, record + column.offset, layout_.Encoding()));
    }
    return values;
  }
  // Reads the record at `position` with OP_GET. End of file gives false and any other error goes
  // to Check. A read that delivers fewer bytes than a whole record also gives false, so a short
  // last record counts as absent.
  bool ReadAt(uint64_t position) {
    const CallResult read = file_->Call(OP_GET, {static_cast<uintptr_t>(position)});
    if (read.error == kErrEndOfFile) return false;
    file_->Check(OP_GET, read);
    return file_->Host().Fcb()->last_bytes >= layout_.RecordSize();
  }

 private:
  std::string name_;
  const RecordLayout& layout_;
  std::unique_ptr<DosFile> file_;
  // A member, so the lock lasts as long as the Side and its open file.
  ReadingLock reading_;
};

// Writes what differs, as text or CSV rows, and counts it.
class DiffReport {
 public:
  // The CSV header is written here, once, so a CSV diff of two equal files still prints it.
  // `columns_` is a reference: the column list must outlive the report.
  DiffReport(std::ostream& out, bool csv, const RecordLayout& layout,
             const std::vector<size_t>& columns, std::string a, std::string b)
      : out_(out),
        csv_(csv),
        layout_(layout),
        columns_(columns),
        a_(std::move(a)),
        b_(std::move(b)) {
    if (csv_) WriteCsvRow(out_, {"position_a", "position_b", "key", "field", "a", "b"});
  }
  // `a` and `b` hold the values of `columns_`, index by index. Each differing field gives one CSV
  // row, or one text line under a heading printed only before the record's first difference.
  // `differing_` counts records, not fields. For example, a={"7","x"} and b={"7","y"} give one
  // line "  NAME: x -> y" and add 1.
  void Pair(uint64_t position_a, uint64_t position_b, const std::string& key,
            const std::vector<std::string>& a, const std::vector<std::string>& b) {
    ++compared_;
    bool differs = false;
    for (size_t i = 0; i < a.size(); ++i) {
      if (a[i] == b[i]) continue;
      const std::string& field = layout_.Columns()[columns_[i]].name;
      if (csv_) {
        WriteCsvRow(out_, {std::to_string(position_a), std::to_string(position_b), key,
                           field, a[i], b[i]});
      } else {
        if (!differs) out_ << Heading(position_a, position_b, key) << '\n';
        out_ << "  " << field << ": " << a[i] << " -> " << b[i] << '\n';
      }
      differs = true;
    }
    differing_ += differs;
  }
  // In CSV the other side's position and the field and value cells stay empty. Text marks a record
  // that is only in A with "-" and one only in B with "+".
  void OnlyIn(bool in_a, uint64_t position, const std::string& key) {
    ++(in_a ? only_a_ : only_b_);
    if (csv_) {
      WriteCsvRow(out_, {in_a ? std::to_string(position) : "",
                         in_a ? "" : std::to_string(position), key, "", "", ""});
      return;
    }
    out_ << (in_a ? "-" : "+") << " record at " << position
         << (key.empty() ? "" : " (" + key + ")") << " only in " << (in_a ? a_ : b_)
         << '\n';
  }
  bool Same() const { return differing_ == 0 && only_a_ == 0 && only_b_ == 0; }
  // CSV gets no summary line, so its output stays rows only.
  void Finish() {
    if (csv_) return;
    out_ << differing_ << " of " << compared_ << " paired records differ; " << only_a_
         << " only in " << a_ << ", " << only_b_ << " only in " << b_ << '\n';
  }

 private:
  // The second position appears only when it differs from the first. For example, keyed pairing of
  // A's record at 1 with B's at 41 under key 7 gives "record at 1 / 41 (7)".
  static std::string Heading(uint64_t a, uint64_t b, const std::string& key) {
    std::string heading = "record at " + std::to_string(a);
    if (b != a) heading += " / " + std::to_string(b);
    return key.empty() ? heading : heading + " (" + key + ")";
  }

  std::ostream& out_;
  bool csv_;
  const RecordLayout& layout_;
  const std::vector<size_t>& columns_;
  std::string a_, b_;
  uint64_t compared_ = 0, differing_ = 0, only_a_ = 0, only_b_ = 0;
};

// Walks both files forward from the start in step. A read of fewer than `length` bytes ends that
// side, so a short last record is neither paired nor reported. Once one side ends, the rest of the
// other is reported as only there. For example, 5 records in A and 3 in B give 3 pairs and 2
// OnlyIn(true).
void ByPosition(Side& a, Side& b, const std::vector<size_t>& columns, uint32_t length,
                DiffReport& report) {
  RecordReader in_a(&a.File(), 0, false), in_b(&b.File(), 0, false);
  bool more_a = in_a.Next() && in_a.BytesRead() >= length;
  bool more_b = in_b.Next() && in_b.BytesRead() >= length;
  while (more_a && more_b) {
    report.Pair(in_a.Position(), in_b.Position(), "", a.Values(columns),
                b.Values(columns));
    more_a = in_a.Next() && in_a.BytesRead() >= length;
    more_b = in_b.Next() && in_b.BytesRead() >= length;
  }
  for (; more_a; more_a = in_a.Next() && in_a.BytesRead() >= length)
    report.OnlyIn(true, in_a.Position(), "");
  for (; more_b; more_b = in_b.Next() && in_b.BytesRead() >= length)
    report.OnlyIn(false, in_b.Position(), "");
}

// First pass: index B by key. Second pass: walk A, look each key up in B, re-read B's record there
// (B's buffer holds whatever the first pass read last), pair the two and erase the entry. What is
// left in the map afterwards is only in B. A duplicate key in either file throws.
void ByKey(Side& a, Side& b, const std::vector<size_t>& columns, size_t key_column,
           uint32_t length, DiffReport& report) {
  const std::vector<size_t> key_only = {key_column};
  // Where each key is in B; a key in two records there cannot pair.
  std::map<std::string, uint64_t> in_b;
  for (RecordReader reader(&b.File(), 0, false);
       reader.Next() && reader.BytesRead() >= length;) {
    // The key's text as decoded, so two keys match only when their decoded texts are equal.
    const std::string key = b.Values(key_only)[0];
    if (!in_b.emplace(key, reader.Position()).second)
      throw RecordError(kErrInvalidData,
                        b.Name() + ": the key " + key + " is in more than one record");
  }
  // Kept only to catch a key that appears twice in A.
  std::map<std::string, uint64_t> seen_in_a;
  std::vector<uint64_t> paired_b;
  for (RecordReader reader(&a.File(), 0, false);
       reader.Next() && reader.BytesRead() >= length;) {
    const uint64_t position = reader.Position();
    // Taken before B is read; A's buffer is not touched by B's read.
    const std::vector<std::string> values = a.Values(columns);
    const std::string key = a.Values(key_only)[0];
    if (!seen_in_a.emplace(key, position).second)
      throw RecordError(kErrInvalidData,
                        a.Name() + ": the key " + key + " is in more than one record");
    const auto match = in_b.find(key);
    if (match == in_b.end()) {
      report.OnlyIn(true, position, key);
      continue;
    }
    // False when B's record is now past the end or short, which ends the diff with an error.
    if (!b.ReadAt(match->second))
      throw RecordError(kErrInvalidData, b.Name() + ": the record at " +
                                             std::to_string(match->second) + " is gone");
    report.Pair(position, match->second, key, values, b.Values(columns));
    // Erased so that what remains in `in_b` after the loop is B's unpaired records.
    in_b.erase(match);
  }
  // Re-sorted by position so that B-only records are reported in file order, not key order. For
  // example, key "Z" at 1 and key "A" at 81 are reported at 1 first.
  std::map<uint64_t, std::string> unpaired;
  for (const auto& [key, position] : in_b) unpaired.emplace(position, key);
  for (const auto& [position, key] : unpaired) report.OnlyIn(false, position, key);
}

// Only columns that own their storage are compared. The key is looked up by name among all
// columns, so it need not be one of them. Returns 0 when nothing differs and 1 otherwise; a thrown
// error passes to the caller.
int RunDiff(const SessionOptions& host, const DiffOptions& options, std::ostream& out) {
  const RecordLayout layout = LoadRecordSource(options.record);
  if (layout.Columns().empty())
    throw UsageError("diff needs a --layout with fields", "diff");
  const std::vector<size_t> columns = layout.OwnedColumns();
  // The column count serves as the "not found" mark. The loop does not break, so with two columns
  // of one name the last one wins.
  size_t key_column = layout.Columns().size();
  if (!options.key.empty()) {
    for (size_t c = 0; c < layout.Columns().size(); ++c)
      if (layout.Columns()[c].name == options.key) key_column = c;
    if (key_column == layout.Columns().size())
      throw UsageError("--key " + options.key + ": the layout has no such field", "diff");
  }
  // Declared before the Sides, so it is destroyed after them and outlives their open files.
  DriverSession session(host);
  Side a(session, options.a, layout);
  Side b(session, options.b, layout);
  DiffReport report(out, options.format == "csv", layout, columns, options.a, options.b);
  if (options.key.empty())
    ByPosition(a, b, columns, layout.RecordSize(), report);
  else
    ByKey(a, b, columns, key_column, layout.RecordSize(), report);
  report.Finish();
  // This is the exit status the subcommand's help promises: 1 when any record differs or lacks a
  // partner.
  return report.Same() ? 0 : 1;
}

class DiffCommand : public Command {
 public:
  CLI::App* AddTo(CLI::App* app) override {
    auto* command = app->add_subcommand(
        "diff",
        "show the records of two files that differ, field by field (exit status 1 "
        "when any do)");
    command->add_option("A", options_.a, "DOS file")->required();
    command->add_option("B", options_.b, "DOS file of the same layout")->required();
    AddRecordOptions(command, &options_.record, /*layout_required=*/true);
    command->add_option("--key", options_.key,
                        "pair the records by this field's value, not by position");
    command->add_option("-f,--format", options_.format, "text or csv")
        ->check(CLI::IsMember({"text", "csv"}));
    return command;
  }
  int Run(const SessionOptions& session, std::ostream& out) override {
    return RunDiff(session, options_, out);
  }

 private:
  DiffOptions options_;
};

}  // namespace

std::unique_ptr<Command> MakeDiffCommand() { return std::make_unique<DiffCommand>(); }

}  // namespace q9dos
