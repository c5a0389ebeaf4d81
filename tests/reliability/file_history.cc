/*
 * Rebuilds a file's changes from the in-memory services' call log. The constructor follows handles
 * that successful opens or creates of the named file returned, and records their writes and cuts,
 * and each create or remove, as changes. Each successful commit notes the change count, so the
 * last one wins. Replay applies a prefix to a starting image, plus part of the next write, to make
 * power-cut images.
 */
#include "tests/reliability/file_history.h"

#include <algorithm>
#include <set>

namespace q9dos {

namespace {

void Write(std::string& bytes, uint64_t at, const std::string& data) {
  // Writing "XY" at 4 into "AB" gives "AB\0\0XY".
  const size_t end = static_cast<size_t>(at) + data.size();
  // Writing behind the end fills the gap with zeros, as the host does.
  if (bytes.size() < end) bytes.resize(end, '\0');
  bytes.replace(static_cast<size_t>(at), data.size(), data);
}

}  // namespace

FileHistory::FileHistory(const std::string& name, const std::vector<MemoryCall>& calls) {
  std::set<uint32_t> handles;
  for (const MemoryCall& call : calls) {
    // Writes and cuts on handles of other files are skipped.
    const bool ours = handles.count(call.handle) != 0;
    switch (call.service) {
      case FileService::kOpen:
      case FileService::kCreate:
        if (call.result != 0 || call.name != name) break;
        // `done` holds the handle the open or create returned.
        handles.insert(call.done);
        if (call.service == FileService::kCreate)
          changes_.push_back({FileChange::kEmpty, 0, ""});
        break;
      case FileService::kRemove:
        // The file is gone; a later create starts it again from nothing.
        if (call.result == 0 && call.name == name)
          changes_.push_back({FileChange::kEmpty, 0, ""});
        break;
      case FileService::kClose:
        // A close that failed frees the handle all the same.
        if (ours) handles.erase(call.handle);
        break;
      case FileService::kWrite:
        // A torn write kept the part it transferred.
        if (ours && !call.data.empty())
          changes_.push_back({FileChange::kWrite, call.at, call.data});
        break;
      case FileService::kTruncate:
        if (ours && call.result == 0) changes_.push_back({FileChange::kCut, call.at, ""});
        break;
      case FileService::kCommit:
        // A later successful commit overwrites this, so committed_ counts changes up to the last
        // one.
        if (ours && call.result == 0) committed_ = changes_.size();
        break;
      default:
        break;
    }
  }
}

std::string FileHistory::Replay(std::string bytes, size_t count, size_t part) const {
  // A count past the end replays every change.
  count = std::min(count, changes_.size());
  for (size_t i = 0; i < count; ++i) {
    const FileChange& change = changes_[i];
    switch (change.kind) {
      case FileChange::kWrite:
        Write(bytes, change.at, change.data);
        break;
      case FileChange::kCut:
        // A cut beyond the current length grows the file with zeros.
        bytes.resize(static_cast<size_t>(change.at), '\0');
        break;
      case FileChange::kEmpty:
        bytes.clear();
        break;
    }
  }
  // Only a write can be torn; with count 2 and part 3, a third change writing "HELLO" at 10 puts
  // "HEL" at 10.
  if (part != 0 && count < changes_.size() &&
      changes_[count].kind == FileChange::kWrite) {
    const FileChange& torn = changes_[count];
    Write(bytes, torn.at, torn.data.substr(0, part));
  }
  return bytes;
}

}  // namespace q9dos
