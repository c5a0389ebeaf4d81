// Records shared between the host runtime and the driver, in namespace
// q9dos.
//
// Every record is byte-packed and holds real pointers, so on a 32-bit target
// the layout is the one the host expects to the byte (every size and offset
// is checked when the library is built for 32 bits). On a 64-bit target the same records
// simply carry 8-byte pointers; the registration record reports the sizes that the build
// has.
//
// Contents:
//   FileDecl     the host's declaration of one file (read by the driver)
//   KeyDecl      the host's key declaration (offset 16 points to its Drv_KCB)
//   KeyComponent one component of a key: field table entry and a value
//   Drv_KCB      the host's key control block
//   MemoEntry    the host's memo record
//   FieldInfo    one entry of the driver's field table
//   Drv_FCB      the driver's control block for one file
//   DrvReg       the driver's registration record, exported as Dos$DrvReg
#ifndef Q9DOS_RECORDS_HPP_
#define Q9DOS_RECORDS_HPP_

#include <cstdint>

namespace q9dos {

// The driver's own object for an open file: Drv_FCB::file points to one.
// Hosts never look inside it.
class BufferedFile;

struct Drv_FCB;
struct Drv_KCB;

#pragma pack(push, 1)

// Length conventions of the counted texts in FileDecl.
constexpr int32_t kTextZeroTerminated = -1;
constexpr int32_t kTextLengthPrefixed = -2;

struct FileDecl {
  uint8_t reserved_0[4];
  const char* name;     // file name text
  int32_t name_len;     // -1 zero-terminated, -2 length-prefixed, else length
  const char* options;  // driver option text
  int32_t options_len;
  const char* owner;  // owner text
  int32_t owner_len;
  uint8_t attributes;      // bits 1 to 6 are used
  uint8_t key_count;       // keys declared
  uint8_t memo_count;      // memos declared
  uint32_t record_len;     // record length in bytes
  const void* class_desc;  // the record's class descriptor, host format
  void* key_decls;         // the key declarations
  void* memo_decls;        // the memo declarations
  void* record;            // the record buffer
  Drv_FCB* fcb;            // written by the driver only
};

struct KeyDecl {
  uint8_t reserved_0[16];
  Drv_KCB* kcb;
};

struct FieldInfo;

struct KeyComponent {
  FieldInfo* field;  // field table entry of the component's field
  int32_t value;     // compared with 1 by property 29472
};

struct Drv_KCB {
  uint8_t reserved_0[4];
  const char* name;
  const char* label;
  KeyComponent* components;
  int32_t value;  // answered by property 29466
  uint8_t flags;  // bit 5: index; bits 0, 1, 2, 4 answered as flags
  uint8_t reserved_21[8];
  uint32_t number;  // the key's number
};

struct MemoEntry {
  const char* name;
  const char* label;
  void* value;          // the memo's value buffer
  uint32_t value_size;  // its size in bytes
  uint32_t flags;       // bit 1 answered by 29473; bit 2 skipped by index
  uint8_t reserved_20[4];
};

// Field table entry. The type part at offset 41 depends on the type.
struct FieldTypeNumeric {  // types 10 and 11
  uint8_t type_param;      // descriptor byte 294
  uint8_t elem_size;       // size / elements, low 8 bits
};
struct FieldTypeString {  // types 18, 19 and 20
  uint32_t str_len;       // size / elements
  char* type_text;        // copy of descriptor text 298, owned
};
union FieldTypePart {
  FieldTypeNumeric numeric;
  FieldTypeString string;
};

struct FieldInfo {
  uint8_t type;
  uint32_t offset;      // byte offset within the record
  char* name;           // owned
  char* label;          // owned
  char* desc_text;      // owned
  int32_t group_count;  // groups only
  uint32_t elements;    // product of the dimensions, 1 without
  uint32_t size;        // element size times elements
  int32_t over;         // 1 when in storage an earlier field occupies
  int32_t overlaid;     // first field at the same offset, for overlays
  int32_t field_index;  // field number minus 1
  FieldTypePart part;
};

struct Drv_FCB {
  char* name;     // owned; the full name once opened
  char* label;    // owned; set by the host
  char* owner;    // owned
  char* options;  // owned driver option text
  uint8_t attrs;  // FileDecl attribute bits 1..6 moved one lower
  void* record;   // the host's record buffer
  uint32_t record_len;
  MemoEntry* memos;  // host's
  uint32_t memo_count;
  Drv_KCB* keys;  // host's
  uint32_t key_count;
  FieldInfo* fields;  // owned field table
  uint32_t field_count;
  int32_t open_mode;
  int32_t last_op;
  uint32_t call_flags;
  uint32_t status;
  uint8_t reserved_65[4];
  int32_t last_error;
  uint8_t profiling;
  char* trace_name;  // owned, 261 bytes when read from the profile
  uint8_t details;
  uint32_t trace_handle;
  uint8_t reserved_83[4];
  Drv_KCB* alt_key;  // host's
  uint8_t reserved_91[8];
  uint16_t level_code;
  int16_t alt_value;
  uint8_t reserved_103[1];
  FileDecl* decl;
  Drv_KCB* current_key;  // host's
  uint8_t io_flags;
  uint8_t lock_depth;
  BufferedFile* file;  // the open file, null when closed
  uint32_t position;   // 0-based offset of the current record
  uint32_t last_bytes;
  uint32_t file_size;  // cached length
  uint32_t next_pos;   // 1-based start of the next sequential read
  uint32_t buffer_size;
  uint8_t* buffer;
  uint8_t* oem_buffer;
};

// The registration record. Texts are zero-terminated and zero-filled.
struct DrvReg {
  char driver_name[21];
  char library_name[13];
  char copyright[41];
  char description[31];
  void* entry;       // address of DOS
  uint8_t flags[4];  // u32, little-endian
  uint8_t byte_table[28];
  uint8_t field_info_size[4];  // u32, little-endian
  uint8_t kcb_size[4];
  uint8_t memo_size[4];
  uint8_t fcb_size[4];
  uint8_t zero_158[12];
  const uint8_t* lists;  // count byte, operation codes, count byte, types
  uint8_t zero_174[2];
};

#pragma pack(pop)

// Bits of Drv_FCB::call_flags.
constexpr uint32_t kCallClearError = 1u << 0;
constexpr uint32_t kCallDestroy = 1u << 1;
constexpr uint32_t kCallRemember = 1u << 2;

// Bits of Drv_FCB::status.
constexpr uint32_t kStatusOpen = 1u << 0;
constexpr uint32_t kStatusLastBytes = 1u << 1;
constexpr uint32_t kStatusWriteAccess = 1u << 6;
constexpr uint32_t kStatusBufferedMode = 1u << 7;
constexpr uint32_t kStatusAltKey = 1u << 14;
constexpr uint32_t kStatusLevelSet = 1u << 15;
constexpr uint32_t kStatusMarked = 1u << 16;
constexpr uint32_t kStatusInUse = kStatusOpen | kStatusMarked;

// Bits of Drv_FCB::io_flags.
constexpr uint8_t kIoRecordValid = 1u << 0;
constexpr uint8_t kIoShared = 1u << 1;
constexpr uint8_t kIoReadOnly = 1u << 2;
constexpr uint8_t kIoQuickScan = 1u << 3;

// Bits of FileDecl::attributes that a host sets (the control block keeps
// bits 1..6 as its attrs bits 0..5).
constexpr uint8_t kDeclMayCreate = 1u << 2;
constexpr uint8_t kDeclOem = 1u << 5;

// Bits of Drv_FCB::attrs.
constexpr uint8_t kAttrDetailsNeedAllow = 1u << 0;
constexpr uint8_t kAttrMayCreate = 1u << 1;
constexpr uint8_t kAttrOem = 1u << 4;

}  // namespace q9dos

#endif  // Q9DOS_RECORDS_HPP_
