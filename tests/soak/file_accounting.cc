/*
 * Tallies a soak file's bytes, cut into record-length pieces, against how many records each writer
 * appended. It also renders the tally as one line.
 */
#include "tests/soak/file_accounting.h"

#include <vector>

#include "tests/soak/soak_record.h"

namespace q9dos {

std::string FileAccount::Summary() const {
  return std::to_string(intact) + " intact, " + std::to_string(lost) + " lost, " +
         std::to_string(torn) + " torn, " + std::to_string(duplicated) + " duplicated, " +
         std::to_string(out_of_order) + " out of order, " + std::to_string(unknown) +
         " unknown";
}

// seen marks which sequences of each writer were found. latest holds the highest sequence met in
// order. expected is the sum of all appended counts.
FileAccount AccountFor(const std::string& bytes, const std::map<int, int>& appended) {
  FileAccount account;
  std::map<int, std::vector<bool>> seen;
  std::map<int, int> latest;
  int64_t expected = 0;
  for (const auto& [writer, count] : appended) {
    seen[writer].assign(count, false);
    latest[writer] = -1;
    expected += count;
  }
  for (size_t at = 0; at < bytes.size(); at += kSoakRecordLen) {
    SoakRecord r;
    if (!ReadSoakRecord(bytes.substr(at, kSoakRecordLen), &r)) {
      ++account.torn;
      continue;
    }
    const auto writer = seen.find(r.writer);
    // A record whose writer is not in appended, or whose sequence lies past that writer's count,
    // is counted as unknown and not indexed.
    if (writer == seen.end() || r.sequence >= static_cast<int>(writer->second.size())) {
      ++account.unknown;
      continue;
    }
    account.versions += r.version;
    if (writer->second[r.sequence]) {
      ++account.duplicated;
      continue;
    }
    writer->second[r.sequence] = true;
    ++account.intact;
    int& last = latest[r.writer];
    // Example: sequences 0, 2, 1 give one out_of_order for 1, and last stays at 2.
    if (r.sequence < last) {
      ++account.out_of_order;
    } else {
      last = r.sequence;
    }
  }
  // Only intact records reduce lost; duplicates, torn pieces and unknown records do not.
  account.lost = expected - account.intact;
  return account;
}

}  // namespace q9dos
