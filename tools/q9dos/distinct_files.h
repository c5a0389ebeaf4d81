// A command never writes a file it reads: an output that is one of the
// command's inputs (a layout, a script, the rows of an import, the data
// file) is refused before anything is opened or written.
#ifndef Q9_TOOLS_Q9DOS_DISTINCT_FILES_H_
#define Q9_TOOLS_Q9DOS_DISTINCT_FILES_H_

#include <string>
#include <vector>

namespace q9dos {

struct InputFile {
  std::string what;  // "the layout", "the input --from"
  std::string path;  // empty: none given
};

// Throws UsageError for `command` when `output` (the file that `output_what`
// names, e.g. "-o my.layout") is the same file as one of `inputs`. Files
// are compared by identity, so another spelling of the path, a symbolic
// link and a hard link all count; a file that does not exist yet is no
// input.
void RefuseOutputThatIsInput(const std::string& command, const std::string& output_what,
                             const std::string& output,
                             const std::vector<InputFile>& inputs);

}  // namespace q9dos

#endif  // Q9_TOOLS_Q9DOS_DISTINCT_FILES_H_
