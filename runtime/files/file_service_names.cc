/*
 * Turns a FileService into its log name by indexing a table that follows the enum's order, and
 * gives "?" for any value past the table.
 */
#include "runtime/files/file_services_table.h"

namespace q9dos {

const char* FileServiceName(FileService service) {
  static const char* const kNames[kFileServiceCount] = {
      "open",   "create",   "close",  "read",   "write", "seek",  "commit",
      "delete", "truncate", "getpos", "getlen", "lock",  "unlock"};
  const auto index = static_cast<unsigned>(service);
  // Example: kGetPos is 9 and reads "getpos"; kRemove logs as "delete".
  return index < kFileServiceCount ? kNames[index] : "?";
}

}  // namespace q9dos
