/*
 * Converts a change's records from the open's ANSI view to the file's own bytes before they are
 * journaled, and switches an open's OEM attribute for a scope. The scope restores the exact
 * attribute byte it saved.
 */
#include "layout/session/file_characters.h"

#include <vector>

#include "host/driver_services.h"
#include "host/records.h"

namespace q9dos {

namespace {

std::vector<uint8_t> Converted(DosFile& file, std::vector<uint8_t> records,
                               uint32_t length) {
  const void* descriptor = file.Host().Decl()->class_desc;
  // Each whole record is converted on its own; with 250 bytes and length 100, records at 0 and 100
  // are converted and the last 50 bytes are left as they are.
  for (size_t at = 0; at + length <= records.size(); at += length)
    Qor$ANSITOOEMdesc(records.data() + at, descriptor);
  return records;
}

}  // namespace

bool ConvertsText(DosFile& file) { return (file.Host().Fcb()->attrs & kAttrOem) != 0; }

RecordChange InFileCharacters(DosFile& file, const RecordChange& change) {
  const uint32_t length = change.RecordLength();
  RecordChange converted(length);
  // A full replacement has no overwrites or appends, so it returns here.
  if (change.ReplacesAll()) {
    converted.ReplaceAll(Converted(file, change.Replacement(), length));
    return converted;
  }
  for (const auto& [position, bytes] : change.Overwrites())
    converted.Overwrite(position, Converted(file, bytes, length).data());
  converted.Append(Converted(file, change.Appended(), length));
  return converted;
}

// attrs_ is read before the change, so the destructor also restores the attribute's other bits.
TextConversionScope::TextConversionScope(DosFile& file, bool on)
    : file_(file), attrs_(file.Host().Fcb()->attrs) {
  uint8_t& attrs = file_.Host().Fcb()->attrs;
  attrs = on ? (attrs | kAttrOem) : (attrs & ~kAttrOem);
}

TextConversionScope::~TextConversionScope() { file_.Host().Fcb()->attrs = attrs_; }

}  // namespace q9dos
