/*
 * Runs q9dos as a child program to export or query the soak file into a CSV, then walks the CSV
 * rows. Each row must be a whole record, and each writer's sequences must run in the read's
 * direction. Every call reuses outside.csv and outside.err in the folder. Only the first failure
 * is kept in OutsideReads::failure, and a failure stops the row walk.
 */
#include "tests/soak/outside_reads.h"

#include <fstream>
#include <map>
#include <sstream>

#include "tests/soak/command_run.h"
#include "tests/soak/locked_read.h"
#include "tests/soak/soak_record.h"

namespace q9dos {

namespace {

// Returns an empty line when the file is missing or empty.
std::string FirstLine(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

}  // namespace

OutsideReader::OutsideReader(std::string q9dos, std::string file, std::string layout,
                             std::string folder, HostFile* locked)
    : q9dos_(std::move(q9dos)),
      file_(std::move(file)),
      layout_(std::move(layout)),
      out_(folder + "/outside.csv"),
      err_(folder + "/outside.err"),
      locked_(locked) {}

bool OutsideReader::HasSql() const {
  return RunCommand({q9dos_, "sql", "SELECT 1"}, out_, err_);
}

void OutsideReader::Export(OutsideReads* reads) {
  // Read only, denying nothing: the workers keep writing meanwhile.
  if (!RunCommand({q9dos_, "--mode", "0x40", "export", file_, "-l", layout_, "--format",
                   "csv", "-o", out_},
                  out_ + ".log", err_)) {
    // An earlier failure is kept; later ones only end the call.
    if (reads->failure.empty())
      reads->failure = "q9dos export failed: " + FirstLine(err_);
    return;
  }
  ++reads->exports;
  CheckRows(out_, /*with_rowid=*/false, /*backward=*/false, reads);
}

void OutsideReader::Query(bool backward, OutsideReads* reads) {
  std::string statement = "SELECT rowid, WRITER, SEQ, VERSION, CRC, FILL FROM soak";
  if (backward) statement += " ORDER BY rowid DESC";
  // The table argument maps the name soak to the file with its layout, as the statement's FROM
  // expects.
  if (!RunCommand({q9dos_, "sql", statement, "--table", "soak=" + file_ + ":" + layout_,
                   "--format", "csv"},
                  out_, err_)) {
    if (reads->failure.empty()) reads->failure = "q9dos sql failed: " + FirstLine(err_);
    return;
  }
  ++reads->queries;
  CheckRows(out_, /*with_rowid=*/true, backward, reads);
}

void OutsideReader::CheckRows(const std::string& csv, bool with_rowid, bool backward,
                              OutsideReads* reads) {
  std::ifstream in(csv);
  std::string line;
  std::getline(in, line);   // the column names
  std::map<int, int> last;  // writer -> sequence last seen
  int64_t row = 0;
  auto fail = [&](const std::string& what) {
    if (reads->failure.empty()) {
      reads->failure = (with_rowid ? "SQL" : "export") + std::string(" row ") +
                       std::to_string(row) + ": " + what;
    }
  };
  // row counts data rows only, from 0, because the header line was read before the loop.
  for (; std::getline(in, line); ++row) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream cells(line);
    std::string cell, bytes;
    // Positions start at 1: row 0 is at 1, and row 2 at 2 * kSoakRecordLen + 1.
    uint32_t pos = static_cast<uint32_t>(row * kSoakRecordLen + 1);
    if (with_rowid) {
      std::getline(cells, cell, ',');
      // The first cell is the rowid, used as the position; an empty cell reads as 0.
      pos = static_cast<uint32_t>(std::stoul(cell.empty() ? "0" : cell));
    }
    while (std::getline(cells, cell, ',')) bytes += cell;
    SoakRecord record;
    // A row that is not whole is reread under the lock at its position. If it is whole then, a
    // write was under way; it counts as in flight and is left out of the order check.
    if (!ReadSoakRecord(bytes, &record)) {
      const std::string failure = ReadUnderLock(*locked_, pos, &record);
      if (!failure.empty()) {
        fail("\"" + line + "\"; read again: " + failure);
        return;
      }
      ++reads->in_flight;
      continue;
    }
    ++reads->rows;
    const auto seen = last.find(record.writer);
    if (seen != last.end() &&
        (backward ? record.sequence >= seen->second : record.sequence <= seen->second)) {
      fail("writer " + std::to_string(record.writer) + "'s record " +
           std::to_string(record.sequence) + " out of order");
      return;
    }
    last[record.writer] = record.sequence;
  }
}

}  // namespace q9dos
