// A declared file for record operation tests, called through DOS with the
// host API: a record of one fixed string field of record_len bytes, in an
// in-memory file (MemoryFiles, with its call log and fault plans) or in a
// real file. Open and Close stand in for OP_OPEN and OP_CLOSE: they set the
// control block up as opening does (BufferedFile, buffer sized by the mode,
// oem_buffer, io_flags, file_size) and tell the host the file is open.
#ifndef Q9_TESTS_RECOPS_RECORD_FILE_H_
#define Q9_TESTS_RECOPS_RECORD_FILE_H_

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "driver/bufio/buffered_file.h"
#include "host/driver_entry.h"
#include "host/driver_services.h"
#include "host/opcodes.h"
#include "host/records.h"
#include "runtime/api/host_api.h"
#include "runtime/records/class_descriptor_builder.h"
#include "runtime/records/field_types.h"
#include "tests/support/decl_fixture.h"

namespace q9dos {

// Open modes used by the tests.
constexpr uint32_t kModeShared = 0x42;     // read/write, deny none, direct
constexpr uint32_t kModeBuffered = 0x12;   // read/write, QUICKSCAN
constexpr uint32_t kModeExclusive = 0x02;  // read/write, not shared
constexpr uint32_t kModeReadOnly = 0x40;   // read only, deny none

// The absolute name under which the driver opens `leaf`.
inline std::string FullFileName(const std::string& leaf) {
  std::vector<char> full(260, 0);
  drv_ChkName(leaf.c_str(), full.data(), ".", 0);
  return full.data();
}

inline std::vector<uint8_t> StringRecordDescriptor(uint32_t record_len) {
  ClassDescriptorBuilder b;
  if (record_len > 0) b.Field("TEXT", kTypeString, record_len);
  return b.Build();
}

class RecordFile {
 public:
  RecordFile(const std::string& name, uint32_t record_len, uint8_t attributes = 0) {
    FileDeclaration d;
    d.name = name;
    d.record_len = record_len;
    d.attributes = attributes;
    d.class_desc = StringRecordDescriptor(record_len);
    host_ = std::make_unique<HostFile>(&DOS, d);
  }
  ~RecordFile() {
    Close();
    host_.reset();
  }
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  // Opens the file in `mode`; returns the host error (0 on success).
  int Open(uint32_t mode) {
    if (Call(OP_NOOP_92).error != 0) return -1;
    Drv_FCB* f = host_->Fcb();
    auto* file = static_cast<BufferedFile*>(Qor$AllocZero(sizeof(BufferedFile)));
    file->Init();
    const int rc = file->Open(f->name, mode);
    if (rc != 0) {
      file->Destroy();
      Qor$Free(file);
      return rc;
    }
    f->file = file;
    f->file_size = file->Length();
    if (f->attrs & kAttrOem)
      f->oem_buffer = static_cast<uint8_t*>(Qor$AllocZero(f->record_len));
    const bool quick = (mode & 0x30) != 0;
    uint32_t size = quick ? 1024 : 512;
    if (size < 2 * f->record_len) size = 2 * f->record_len;
    f->buffer_size = size;
    f->buffer = static_cast<uint8_t*>(Qor$AllocZero(size));
    f->io_flags = quick ? kIoQuickScan : 0;
    file->SetBuffer(quick ? BufferedFile::kBufferingOn : BufferedFile::kBufferingOff,
                    f->buffer, size);
    if ((mode & 3) == 0) f->io_flags |= kIoReadOnly;
    if ((mode & 0xF0) == 0x40) f->io_flags |= kIoShared;
    f->open_mode = static_cast<int32_t>(mode);
    f->status |= kStatusOpen;
    return 0;
  }

  void Close() {
    Drv_FCB* f = host_ ? host_->Fcb() : nullptr;
    if (f == nullptr || f->file == nullptr) return;
    f->file->Flush();
    f->file->Destroy();
    Qor$Free(f->file);
    f->file = nullptr;
    Qor$Free(f->buffer);
    f->buffer = nullptr;
    Qor$Free(f->oem_buffer);
    f->oem_buffer = nullptr;
    f->status &= ~kStatusOpen;
  }

  CallResult Call(int32_t opcode, const std::vector<uintptr_t>& args = {},
                  const std::vector<std::string>& strings = {}) {
    return host_->Call(opcode, args, strings);
  }

  Drv_FCB* Fcb() { return host_->Fcb(); }
  std::string Record() const { return host_->RecordBytes(); }
  void SetRecord(const std::string& bytes) { host_->SetRecord(bytes); }
  uint32_t RecordLen() const { return host_->RecordLen(); }

 private:
  std::unique_ptr<HostFile> host_;
};

}  // namespace q9dos

#endif  // Q9_TESTS_RECOPS_RECORD_FILE_H_
