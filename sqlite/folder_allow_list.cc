#include "sqlite/folder_allow_list.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#if defined(_WIN32)
#include <cwctype>
#endif

namespace q9dos {

namespace fs = std::filesystem;

namespace {

// More rounds than any sane chain of links needs; the system's own limit
// on links stops a loop before this.
constexpr int kMostRounds = 40;

#if defined(_WIN32)
constexpr char kListSeparator = ';';
#else
constexpr char kListSeparator = ':';
#endif

bool SameComponent(const fs::path& a, const fs::path& b) {
#if defined(_WIN32)
  const std::wstring x = a.native(), y = b.native();
  return x.size() == y.size() &&
         std::equal(x.begin(), x.end(), y.begin(), [](wchar_t p, wchar_t q) {
           return std::towlower(p) == std::towlower(q);
         });
#else
  return a == b;
#endif
}

// `path` without an empty last component ("/data/" is "/data").
fs::path WithoutTrailingSeparator(fs::path path) {
  if (!path.has_filename() && path.has_relative_path()) path = path.parent_path();
  return path;
}

// Whether the components of `folder` lead those of `name`, which has more.
bool LiesBelow(const fs::path& folder, const fs::path& name) {
  auto n = name.begin();
  for (const fs::path& component : folder) {
    if (n == name.end() || !SameComponent(component, *n)) return false;
    ++n;
  }
  return n != name.end() && !folder.empty();
}

// Whether `path` or a folder on its way is a link: after resolving, only a
// link to something that is not there can be left.
bool PassesThroughLink(const fs::path& path) {
  std::error_code error;
  for (fs::path at = path; at.has_relative_path(); at = at.parent_path())
    if (fs::is_symlink(fs::symlink_status(at, error))) return true;
  return false;
}

}  // namespace

std::string ResolvedName(const std::string& name, std::string* why) {
  if (name.empty()) {
    *why = "an empty name";
    return "";
  }
  std::error_code error;
  fs::path resolved = fs::absolute(fs::path(name), error);
  for (int round = 0; !error && round < kMostRounds; ++round) {
    fs::path next = WithoutTrailingSeparator(fs::weakly_canonical(resolved, error));
    if (error) break;
    if (next == resolved) {
      if (PassesThroughLink(resolved)) {
        *why = "it passes through a link to something that is not there";
        return "";
      }
      return resolved.string();
    }
    resolved = std::move(next);
  }
  *why = error ? error.message() : "it passes through too many links";
  return "";
}

bool FolderHolds(const std::string& folder, const std::string& name) {
  return LiesBelow(WithoutTrailingSeparator(folder), fs::path(name));
}

std::vector<std::string> SplitFolderList(const std::string& text) {
  std::vector<std::string> folders;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(kListSeparator, start);
    if (end == std::string::npos) end = text.size();
    if (end > start) folders.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return folders;
}

bool FolderAllowList::Add(const std::string& folder, std::string* why) {
  const std::string resolved = ResolvedName(folder, why);
  if (resolved.empty()) return false;
  for (const std::string& held : folders_)
    if (held == resolved || FolderHolds(held, resolved)) return true;
  folders_.push_back(resolved);
  return true;
}

bool FolderAllowList::Holds(const std::string& name) const {
  return std::any_of(folders_.begin(), folders_.end(), [&](const std::string& folder) {
    return FolderHolds(folder, name);
  });
}

}  // namespace q9dos
