/*
 * Writes the check report while the records are read: the constructor opens the JSON object, each
 * Problem call counts a bad value for its column and prints it while under the limit, ShortRecord
 * notes a last record cut short, and Finish prints the per-field tallies and the totals as text or
 * JSON. Each field keeps only its first kFirstPositions record positions, so memory grows with the
 * number of columns, not with the number of problems. Finish must be called once and last, since
 * in JSON it closes the "problems" array that the constructor left open.
 */
#include "tools/q9dos/check_report.h"

#include <cstdio>
#include <utility>

#include "layout/base/hex_text.h"
#include "tools/q9dos/table_text.h"

namespace q9dos {

namespace {

std::string JsonQuote(const std::string& text) {
  std::string quoted = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += static_cast<char>(c);
    } else if (c < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", c);
      quoted += escape;
    } else {
      quoted += static_cast<char>(c);
    }
  }
  return quoted + "\"";
}

// Plural(1, "record") gives "1 record"; Plural(0, "record") and Plural(3, "record") add the "s".
std::string Plural(uint64_t count, const char* word) {
  return std::to_string(count) + " " + word + (count == 1 ? "" : "s");
}

}  // namespace

CheckReport::CheckReport(std::ostream& out, bool json, std::string file,
                         uint32_t record_length, std::vector<std::string> columns,
                         uint64_t limit)
    : out_(out),
      json_(json),
      file_(std::move(file)),
      record_length_(record_length),
      columns_(std::move(columns)),
      limit_(limit),
      tallies_(columns_.size()) {
  // The "problems" array is left open here for Problem to fill; FinishJson closes it.
  if (json_)
    out_ << "{\"file\":" << JsonQuote(file_) << ",\"record_length\":" << record_length_
         << ",\"problems\":[";
}

// `column` indexes both columns_ and tallies_, so it must be below the number of columns given to
// the constructor.
void CheckReport::Problem(uint32_t position, size_t column, const std::string& problem,
                          const uint8_t* bytes, size_t count) {
  ++bad_values_;
  FieldTally& tally = tallies_[column];
  ++tally.bad;
  if (tally.first.size() < kFirstPositions) tally.first.push_back(position);
  // Counting above runs on every call; only printing stops here. With limit 20, calls 21 onward
  // still raise bad_values_ and the field's tally but print nothing; limit 0 prints every call.
  if (limit_ != 0 && shown_ >= limit_) return;
  const std::string hex = HexDigits(bytes, count, ' ');
  if (json_) {
    // A comma goes before each object but the first, so the array stays valid JSON however many
    // objects are printed.
    out_ << (shown_ == 0 ? "" : ",") << "\n{\"position\":" << position
         << ",\"field\":" << JsonQuote(columns_[column])
         << ",\"problem\":" << JsonQuote(problem) << ",\"bytes\":\"" << hex << "\"}";
  } else {
    out_ << "record at " << position << ": " << columns_[column] << ": " << problem
         << " [" << hex << "]\n";
  }
  ++shown_;
}

// A second call overwrites the first. Text output prints the line at once; JSON carries it only in
// the closing object.
void CheckReport::ShortRecord(uint32_t position, uint32_t got) {
  short_position_ = position;
  short_bytes_ = got;
  if (!json_)
    out_ << "record at " << position << ": short record: " << got << " of "
         << record_length_ << " bytes (the file is no whole number of records)\n";
}

void CheckReport::Finish(uint64_t records) {
  if (json_)
    FinishJson(records);
  else
    FinishText(records);
}

void CheckReport::FinishText(uint64_t records) {
  // With 25 bad values and limit 20 this prints "(5 more problems not shown ...)".
  if (shown_ < bad_values_)
    out_ << "(" << bad_values_ - shown_
         << " more problems not shown; --limit 0 shows all)\n";
  uint64_t bad_fields = 0;
  TextTable table({"FIELD", "BAD", "FIRST AT"});
  for (size_t c = 0; c < tallies_.size(); ++c) {
    const FieldTally& tally = tallies_[c];
    if (tally.bad == 0) continue;
    ++bad_fields;
    std::string first;
    for (uint32_t position : tally.first)
      first += (first.empty() ? "" : ", ") + std::to_string(position);
    // A field with 7 bad values lists its 5 kept positions, then ", ...".
    if (tally.bad > tally.first.size()) first += ", ...";
    table.Add({columns_[c], std::to_string(tally.bad), first});
  }
  if (bad_fields > 0) table.Print(out_);
  out_ << file_ << ": " << Plural(records, "record") << " of " << record_length_
       << " bytes";
  // Position 0 is taken as no short record, here and in Clean().
  if (short_position_ != 0)
    out_ << " and a short last record of " << short_bytes_ << " bytes";
  out_ << ": ";
  if (bad_values_ == 0)
    out_ << "no bad values\n";
  else
    out_ << Plural(bad_values_, "bad value") << " in " << Plural(bad_fields, "field")
         << '\n';
}

void CheckReport::FinishJson(uint64_t records) {
  // The difference is 0 when every problem was printed, for example with limit 0.
  out_ << "],\n\"more_problems\":" << bad_values_ - shown_ << ",\"fields\":[";
  bool first_field = true;
  for (size_t c = 0; c < tallies_.size(); ++c) {
    const FieldTally& tally = tallies_[c];
    if (tally.bad == 0) continue;
    out_ << (first_field ? "" : ",") << "\n{\"field\":" << JsonQuote(columns_[c])
         << ",\"bad\":" << tally.bad << ",\"first_positions\":[";
    for (size_t i = 0; i < tally.first.size(); ++i)
      out_ << (i == 0 ? "" : ",") << tally.first[i];
    out_ << "]}";
    first_field = false;
  }
  out_ << "],\n\"records\":" << records << ",\"short_record\":";
  if (short_position_ == 0)
    out_ << "null";
  else
    out_ << "{\"position\":" << short_position_ << ",\"bytes\":" << short_bytes_ << "}";
  // "clean" is Clean(): no bad value and no short record.
  out_ << ",\"bad_values\":" << bad_values_
       << ",\"clean\":" << (Clean() ? "true" : "false") << "}\n";
}

}  // namespace q9dos
