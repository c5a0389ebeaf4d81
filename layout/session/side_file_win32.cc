// NTFS journals a file's name with its own metadata, which committing the
// file makes durable: a folder needs nothing of its own.
#if defined(_WIN32)

#include <string>

#include "layout/session/side_file.h"

namespace q9dos {

int CommitFolderOf(const std::string&) { return 0; }

}  // namespace q9dos

#endif  // _WIN32
