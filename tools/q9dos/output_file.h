// The file a command writes its rows to (export's -o). It is built beside
// its name and renamed over it only once it is whole, so a failed or
// stopped export leaves the earlier file, or none, and never part of the
// rows. An output that is no regular file (a device, a pipe) is written in
// place.
#ifndef Q9_TOOLS_Q9DOS_OUTPUT_FILE_H_
#define Q9_TOOLS_Q9DOS_OUTPUT_FILE_H_

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

namespace q9dos {

class OutputFile {
 public:
  // Opens the file to write; throws RecordError when it cannot.
  explicit OutputFile(const std::string& name);
  // Removes the partial file unless Commit succeeded.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  std::ostream& Stream() { return stream_; }
  // Writes out what is left and gives the file its name. Throws
  // RecordError: 39 (disk full) when the disk or a file-size limit stopped
  // the writing, 29 for any other failed write, 5 when the rename fails.
  void Commit();

 private:
  std::string name_;
  std::filesystem::path target_;   // `name_` behind symbolic links
  std::filesystem::path partial_;  // empty: written in place
  std::ofstream stream_;
  bool done_ = false;
};

}  // namespace q9dos

#endif  // Q9_TOOLS_Q9DOS_OUTPUT_FILE_H_
