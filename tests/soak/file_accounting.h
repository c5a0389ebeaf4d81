// The soak's last word on its file: every record each writer appended is
// there once, whole and in the writer's order, nothing else is, and the
// versions of all records add up to the updates made.
#ifndef Q9_TESTS_SOAK_FILE_ACCOUNTING_H_
#define Q9_TESTS_SOAK_FILE_ACCOUNTING_H_

#include <cstdint>
#include <map>
#include <string>

namespace q9dos {

struct FileAccount {
  int64_t intact = 0;
  int64_t lost = 0;
  int64_t torn = 0;  // record-sized pieces that are no whole record, a
                     // short piece at the end included
  int64_t duplicated = 0;
  int64_t out_of_order = 0;
  int64_t unknown = 0;   // whole records of no writer, or past its count
  int64_t versions = 0;  // the sum of the records' versions

  // Every expected record there once, whole and in order, and nothing else.
  bool Clean() const {
    return lost == 0 && torn == 0 && duplicated == 0 && out_of_order == 0 && unknown == 0;
  }
  std::string Summary() const;
};

// Accounts for `bytes` against `appended`: writer -> records it added.
FileAccount AccountFor(const std::string& bytes, const std::map<int, int>& appended);

}  // namespace q9dos

#endif  // Q9_TESTS_SOAK_FILE_ACCOUNTING_H_
