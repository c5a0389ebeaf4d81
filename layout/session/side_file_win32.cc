// NTFS journals a file's name with its own metadata, which committing the
// file makes durable: a folder needs nothing of its own. Who may make a
// file in a folder is up to the folder's access list.
#if defined(_WIN32)

#include <string>

#include "layout/session/side_file.h"

namespace q9dos {

std::string SideFileTrustProblem(const std::string&, const std::string&) { return ""; }

int CommitFolderOf(const std::string&) { return 0; }

}  // namespace q9dos

#endif  // _WIN32
