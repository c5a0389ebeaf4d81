// Folders that a dosfile table from a database's stored schema may reach
// (stored_tables.h), and file names resolved for that check.
//
// A name is resolved to the file that the operating system opens for it:
// made absolute against the current folder, with every link followed and
// every "." and ".." taken where the name exists on disk; a part that does
// not exist yet is kept by text. Resolving repeats until the name stays the
// same, so that a ".." after a missing folder cannot bring back a link that
// was never followed. A folder holds a resolved name when its own resolved
// name is the name's leading whole components: "/data" holds "/data/a.dat"
// and "/data/old/a.dat", not "/database/a.dat" nor "/data" itself. On
// Windows components compare without regard to case.
#ifndef Q9_SQLITE_FOLDER_ALLOW_LIST_H_
#define Q9_SQLITE_FOLDER_ALLOW_LIST_H_

#include <string>
#include <vector>

namespace q9dos {

// The resolved name of `name`; "" and *why when it has none: an empty
// name, a loop of links, a link to something that is not there (which an
// open would follow to wherever it points).
std::string ResolvedName(const std::string& name, std::string* why);

// Whether the resolved folder `folder` holds the resolved name `name`.
bool FolderHolds(const std::string& folder, const std::string& name);

// The folders of a list such as an environment variable holds, apart by
// ':' (';' on Windows, where ':' follows a drive letter); empty items are
// dropped.
std::vector<std::string> SplitFolderList(const std::string& text);

class FolderAllowList {
 public:
  // Adds `folder`, resolved (it need not exist); false and *why when it
  // has no resolved name. A folder already held adds nothing.
  bool Add(const std::string& folder, std::string* why);
  // Whether one of the folders holds the resolved name `name`.
  bool Holds(const std::string& name) const;
  // The resolved folders, in the order added.
  const std::vector<std::string>& Folders() const { return folders_; }

 private:
  std::vector<std::string> folders_;
};

}  // namespace q9dos

#endif  // Q9_SQLITE_FOLDER_ALLOW_LIST_H_
