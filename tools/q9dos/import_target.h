// The file an import writes, and the checks made on it before any write.
#ifndef Q9_TOOLS_Q9DOS_IMPORT_TARGET_H_
#define Q9_TOOLS_Q9DOS_IMPORT_TARGET_H_

#include <cstdint>
#include <filesystem>
#include <string>

#include "layout/session/driver_session.h"

namespace q9dos {

struct ImportTarget {
  std::string name;            // as the user gave it, for messages
  std::filesystem::path real;  // the file behind any symbolic links
  bool exists = false;
  uint64_t size = 0;  // 0 when it does not exist
};

// Looks `name` up; throws RecordError when it cannot be looked up.
ImportTarget LookUpTarget(const std::string& name);

// OP_OPEN in `mode`. Another program's open that this one conflicts with
// throws "NAME: the file is open in another program" (error 32); any other
// failure throws as DosFile::Must does.
void OpenUnshared(DosFile& file, uint32_t mode, const std::string& name);

// Throws RecordError (13) with RecordFitProblem's sentence when `size`
// bytes are not a whole number of `record_length`-byte records.
void RequireWholeRecords(const std::string& name, uint64_t size, uint32_t record_length);

// A file beside a target that does not exist yet, that the new file is
// built in; removed unless the import got as far as renaming it to the
// target's name, so that a failed import leaves nothing behind. One that a
// killed import left is removed by the next import to the same name.
class WorkFile {
 public:
  explicit WorkFile(const std::filesystem::path& target);
  ~WorkFile();
  WorkFile(const WorkFile&) = delete;
  WorkFile& operator=(const WorkFile&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  // Renames the work file to the target's name (behind any symbolic link);
  // throws RecordError (5) when it cannot.
  void MoveTo(const ImportTarget& target);

 private:
  std::filesystem::path path_;
  bool renamed_ = false;
};

}  // namespace q9dos

#endif  // Q9_TOOLS_Q9DOS_IMPORT_TARGET_H_
