// Names, copies and renames on Windows.
#include <windows.h>

#include <cctype>
#include <string>
#include <vector>

#include "host/host_errors.h"
#include "runtime/services/platform_names.h"

namespace q9dos {

namespace {

// The host number for a Windows error; most are the same number.
int Win32NameError(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
      return kErrFileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
      return kErrPathNotFound;
    case ERROR_TOO_MANY_OPEN_FILES:
      return kErrTooManyOpenFiles;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_CURRENT_DIRECTORY:
      return kErrAccessDenied;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return kErrNotEnoughMemory;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return kErrSharingViolation;
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_FULL:
      return kErrDiskFull;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return kErrAlreadyExists;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
      return kErrInvalidName;
    case ERROR_FILENAME_EXCED_RANGE:
      return kErrNameTooLong;
    case ERROR_INVALID_PARAMETER:
      return kErrInvalidParameter;
    case ERROR_NOT_SUPPORTED:
      return kErrNotSupported;
    default:
      return kErrGeneralFailure;
  }
}

// Characters Windows refuses in a name; ':' only after a drive letter.
bool HasRefusedCharacter(const char* name) {
  for (size_t i = 0; name[i] != '\0'; ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    if (c < 32 || c == '<' || c == '>' || c == '"' || c == '|' || c == '?' || c == '*') {
      return true;
    }
    if (c == ':' && !(i == 1 && std::isalpha(static_cast<unsigned char>(name[0])))) {
      return true;
    }
  }
  return false;
}

std::string Lowered(std::string text) {
  for (char& c : text) {
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return text;
}

bool FileIdentity(const std::string& name, BY_HANDLE_FILE_INFORMATION* info) {
  HANDLE handle =
      CreateFileA(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const bool known = GetFileInformationByHandle(handle, info) != 0;
  CloseHandle(handle);
  return known;
}

// Opens `name` with `access`, sharing only `share`, to learn whether other
// opens allow it: 0 when they do (the handle is left in *held, if given, or
// closed), kErrSharingViolation when an open conflicts, and for any other
// failure 0 as well, so that the operation itself meets and reports it.
int ProbeSharing(const std::string& name, DWORD access, DWORD share,
                 HANDLE* held = nullptr) {
  HANDLE handle = CreateFileA(name.c_str(), access, share, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION
               ? kErrSharingViolation
               : 0;
  }
  if (held != nullptr) {
    *held = handle;
  } else {
    CloseHandle(handle);
  }
  return 0;
}

}  // namespace

int PlatformFullName(const char* name, std::string* full) {
  if (HasRefusedCharacter(name)) return kErrInvalidName;
  std::vector<char> buffer(MAX_PATH + 1);
  for (;;) {
    const DWORD length =
        GetFullPathNameA(name, static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
    if (length == 0) return Win32NameError(GetLastError());
    if (length < buffer.size()) {
      full->assign(buffer.data(), length);
      return 0;
    }
    buffer.resize(length + 1);
  }
}

bool PlatformSameFile(const std::string& a, const std::string& b) {
  if (Lowered(a) == Lowered(b)) return true;
  BY_HANDLE_FILE_INFORMATION first, second;
  return FileIdentity(a, &first) && FileIdentity(b, &second) &&
         first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
         first.nFileIndexHigh == second.nFileIndexHigh &&
         first.nFileIndexLow == second.nFileIndexLow;
}

// The sharing rules of names.h are checked here rather than left to
// CopyFileA and MoveFileExA, whose own checks differ between Windows
// versions and emulations: the source is held as a reader that denies
// writers while it is copied, and a target or a renamed file that any open
// holds is refused.
int PlatformCopyFile(const std::string& from, const std::string& to) {
  HANDLE source = INVALID_HANDLE_VALUE;
  if (int busy = ProbeSharing(from, GENERIC_READ, FILE_SHARE_READ, &source)) {
    return busy;
  }
  int result = ProbeSharing(to, GENERIC_WRITE, 0);
  if (result == 0 && !CopyFileA(from.c_str(), to.c_str(), FALSE)) {
    result = Win32NameError(GetLastError());
  }
  if (source != INVALID_HANDLE_VALUE) CloseHandle(source);
  return result;
}

int PlatformRenameFile(const std::string& from, const std::string& to) {
  if (int busy = ProbeSharing(from, GENERIC_READ, 0)) return busy;
  if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_COPY_ALLOWED)) return 0;
  return Win32NameError(GetLastError());
}

}  // namespace q9dos
