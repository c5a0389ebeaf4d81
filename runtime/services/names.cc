/*
 * Both services first turn each name into a checked absolute name with FullName. FullName drops
 * trailing blanks and tabs, rejects null or empty names, defers to the platform and then applies
 * the length limit. Copying or renaming reaches the platform only after the two names are found to
 * denote different files.
 */
#include "runtime/services/names.h"

#include <cstring>
#include <string>

#include "host/host_errors.h"
#include "runtime/services/platform_names.h"

namespace q9dos {

namespace {

std::string WithoutTrailingBlanks(const char* name) {
  size_t length = std::strlen(name);
  while (length > 0 && (name[length - 1] == ' ' || name[length - 1] == '\t')) {
    --length;
  }
  return std::string(name, length);
}

int FullName(const char* name, std::string* full) {
  if (name == nullptr) return kErrInvalidParameter;
  const std::string trimmed = WithoutTrailingBlanks(name);
  if (trimmed.empty()) return kErrInvalidName;
  const int error = PlatformFullName(trimmed.c_str(), full);
  if (error != 0) return error;
  // The limit counts the terminating zero: a full name of 259 characters fits in kFullNameSize
  // (260), and one of 260 gives kErrNameTooLong.
  return full->size() < kFullNameSize ? 0 : kErrNameTooLong;
}

}  // namespace

extern "C" {

int32_t drv_ChkName(const char* name, char* full, const char*, int32_t) {
  if (full == nullptr) return kErrInvalidParameter;
  full[0] = '\0';
  std::string result;
  const int error = FullName(name, &result);
  if (error != 0) return error;
  std::memcpy(full, result.c_str(), result.size() + 1);
  return 0;
}

int32_t drv_CopyOrRenameFile(const char* name, const char* new_name, int32_t rename) {
  std::string from;
  std::string to;
  int error = FullName(name, &from);
  if (error == 0) error = FullName(new_name, &to);
  if (error != 0) return error;
  if (PlatformSameFile(from, to)) return kErrAccessDenied;
  return rename == kCopyFile ? PlatformCopyFile(from, to) : PlatformRenameFile(from, to);
}

}  // extern "C"

}  // namespace q9dos
