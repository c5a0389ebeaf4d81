// Checking what other programs read of the soak's file while it runs:
// q9dos export (every record, forward) and SQL through the dosfile module
// (forward, or backward with ORDER BY rowid DESC). Every row must be a
// whole record, each writer's rows in its order; a row that is not whole
// must be whole when read again under OP_LOCK (a write was under way as the
// reader passed), or the reader saw a torn record.
#ifndef Q9_TESTS_SOAK_OUTSIDE_READS_H_
#define Q9_TESTS_SOAK_OUTSIDE_READS_H_

#include <cstdint>
#include <string>

#include "runtime/api/host_api.h"

namespace q9dos {

struct OutsideReads {
  int exports = 0;
  int queries = 0;
  int64_t rows = 0;
  int64_t in_flight = 0;
  std::string failure;  // the first thing that went wrong, or ""
};

class OutsideReader {
 public:
  // `q9dos` the program, `file` and `layout` the soak's, `folder` where
  // the outputs go; `locked` is open on the file in mode 0x42.
  OutsideReader(std::string q9dos, std::string file, std::string layout,
                std::string folder, HostFile* locked);

  // Whether this q9dos has the sql command (not every preset builds it).
  bool HasSql() const;
  void Export(OutsideReads* reads);
  void Query(bool backward, OutsideReads* reads);

 private:
  // Checks the CSV rows in `csv`: cells of a record, after the rowid when
  // `with_rowid`; without it, row N is the record at N * length + 1.
  void CheckRows(const std::string& csv, bool with_rowid, bool backward,
                 OutsideReads* reads);

  std::string q9dos_, file_, layout_, out_, err_;
  HostFile* locked_;
};

}  // namespace q9dos

#endif  // Q9_TESTS_SOAK_OUTSIDE_READS_H_
