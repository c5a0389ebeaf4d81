/*
 * Keeps the POSIX opens in a map from host handle to a shared open record, guarded by one mutex.
 * Handles come from a rising counter that skips 0 and any number still in use. Find and Take
 * return shared pointers, so an open taken out of the table stays alive while another thread still
 * holds it.
 */
#include "runtime/posix/posix_handles.h"

#include <map>
#include <mutex>

namespace {

std::mutex g_mutex;
// Made on first use and never destroyed: descriptors still open at exit are
// the operating system's to close.
std::map<uint32_t, std::shared_ptr<PosixOpenFile>>* g_handles = nullptr;
uint32_t g_next_handle = 1;

// Called only with g_mutex held, which also guards the map's lazy creation.
std::map<uint32_t, std::shared_ptr<PosixOpenFile>>& Handles() {
  if (g_handles == nullptr)
    g_handles = new std::map<uint32_t, std::shared_ptr<PosixOpenFile>>();
  return *g_handles;
}

}  // namespace

uint32_t AddPosixHandle(std::unique_ptr<PosixOpenFile> open) {
  std::lock_guard<std::mutex> guard(g_mutex);
  auto& handles = Handles();
  // After the counter wraps to 0, both 0 and live numbers are skipped. For example, with 1 and 2
  // in use and the counter at 1, handle 3 is given.
  while (g_next_handle == 0 || handles.count(g_next_handle) != 0)
    ++g_next_handle;
  const uint32_t handle = g_next_handle++;
  handles[handle] = std::move(open);
  return handle;
}

std::shared_ptr<PosixOpenFile> FindPosixHandle(uint32_t handle) {
  std::lock_guard<std::mutex> guard(g_mutex);
  auto& handles = Handles();
  auto it = handles.find(handle);
  return it == handles.end() ? nullptr : it->second;
}

std::shared_ptr<PosixOpenFile> TakePosixHandle(uint32_t handle) {
  std::lock_guard<std::mutex> guard(g_mutex);
  auto& handles = Handles();
  auto it = handles.find(handle);
  if (it == handles.end()) return nullptr;
  auto open = std::move(it->second);
  handles.erase(it);
  return open;
}
