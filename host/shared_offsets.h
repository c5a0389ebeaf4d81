// The byte layout that the host expects of the shared records on a 32-bit
// target, as one table. A 32-bit build checks every size and offset at compile
// time, so a 32-bit build that compiles has the exact layout. On 64-bit the
// records carry 8-byte pointers and only their packing is checked.
#ifndef Q9_HOST_SHARED_OFFSETS_H_
#define Q9_HOST_SHARED_OFFSETS_H_

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "host/records.h"

namespace q9dos {

// The tables below keep one row a line, as they are read against the
// offsets: clang-format leaves them alone.
// clang-format off
// X(record, field, offset on a 32-bit target)
#define Q9_SHARED_FIELDS(X)                                                  \
  X(FileDecl, name, 4) X(FileDecl, name_len, 8) X(FileDecl, options, 12)     \
  X(FileDecl, options_len, 16) X(FileDecl, owner, 20)                        \
  X(FileDecl, owner_len, 24) X(FileDecl, attributes, 28)                     \
  X(FileDecl, key_count, 29) X(FileDecl, memo_count, 30)                     \
  X(FileDecl, record_len, 31) X(FileDecl, class_desc, 35)                    \
  X(FileDecl, key_decls, 39) X(FileDecl, memo_decls, 43)                     \
  X(FileDecl, record, 47) X(FileDecl, fcb, 51)                               \
  X(KeyDecl, kcb, 16)                                                        \
  X(KeyComponent, field, 0) X(KeyComponent, value, 4)                        \
  X(Drv_KCB, name, 4) X(Drv_KCB, label, 8) X(Drv_KCB, components, 12)        \
  X(Drv_KCB, value, 16) X(Drv_KCB, flags, 20) X(Drv_KCB, number, 29)         \
  X(MemoEntry, name, 0) X(MemoEntry, label, 4) X(MemoEntry, value, 8)        \
  X(MemoEntry, value_size, 12) X(MemoEntry, flags, 16)                       \
  X(FieldInfo, type, 0) X(FieldInfo, offset, 1) X(FieldInfo, name, 5)        \
  X(FieldInfo, label, 9) X(FieldInfo, desc_text, 13)                         \
  X(FieldInfo, group_count, 17) X(FieldInfo, elements, 21)                   \
  X(FieldInfo, size, 25) X(FieldInfo, over, 29) X(FieldInfo, overlaid, 33)   \
  X(FieldInfo, field_index, 37) X(FieldInfo, part, 41)                       \
  X(FieldTypeNumeric, type_param, 0) X(FieldTypeNumeric, elem_size, 1)       \
  X(FieldTypeString, str_len, 0) X(FieldTypeString, type_text, 4)            \
  X(Drv_FCB, name, 0) X(Drv_FCB, label, 4) X(Drv_FCB, owner, 8)              \
  X(Drv_FCB, options, 12) X(Drv_FCB, attrs, 16) X(Drv_FCB, record, 17)       \
  X(Drv_FCB, record_len, 21) X(Drv_FCB, memos, 25)                           \
  X(Drv_FCB, memo_count, 29) X(Drv_FCB, keys, 33) X(Drv_FCB, key_count, 37)  \
  X(Drv_FCB, fields, 41) X(Drv_FCB, field_count, 45)                         \
  X(Drv_FCB, open_mode, 49) X(Drv_FCB, last_op, 53)                          \
  X(Drv_FCB, call_flags, 57) X(Drv_FCB, status, 61)                          \
  X(Drv_FCB, last_error, 69) X(Drv_FCB, profiling, 73)                       \
  X(Drv_FCB, trace_name, 74) X(Drv_FCB, details, 78)                         \
  X(Drv_FCB, trace_handle, 79) X(Drv_FCB, alt_key, 87)                       \
  X(Drv_FCB, level_code, 99) X(Drv_FCB, alt_value, 101)                      \
  X(Drv_FCB, decl, 104) X(Drv_FCB, current_key, 108)                         \
  X(Drv_FCB, io_flags, 112) X(Drv_FCB, lock_depth, 113)                      \
  X(Drv_FCB, file, 114) X(Drv_FCB, position, 118)                            \
  X(Drv_FCB, last_bytes, 122) X(Drv_FCB, file_size, 126)                     \
  X(Drv_FCB, next_pos, 130) X(Drv_FCB, buffer_size, 134)                     \
  X(Drv_FCB, buffer, 138) X(Drv_FCB, oem_buffer, 142)                        \
  X(DrvReg, driver_name, 0) X(DrvReg, library_name, 21)                      \
  X(DrvReg, copyright, 34) X(DrvReg, description, 75) X(DrvReg, entry, 106)  \
  X(DrvReg, flags, 110) X(DrvReg, byte_table, 114)                           \
  X(DrvReg, field_info_size, 142) X(DrvReg, kcb_size, 146)                   \
  X(DrvReg, memo_size, 150) X(DrvReg, fcb_size, 154)                         \
  X(DrvReg, zero_158, 158) X(DrvReg, lists, 170) X(DrvReg, zero_174, 174)

// X(record, size on a 32-bit target)
#define Q9_SHARED_SIZES(X)                                                   \
  X(FileDecl, 55) X(KeyDecl, 20) X(KeyComponent, 8) X(Drv_KCB, 33)           \
  X(MemoEntry, 24) X(FieldTypePart, 8) X(FieldInfo, 49) X(Drv_FCB, 146)      \
  X(DrvReg, 176)

// Takes a row of Q9_SHARED_SIZES and ignores its size argument, so the same table that drives the
// 32-bit size checks can drive this test as well. The standard-layout test is needed because
// offsetof is only guaranteed by the language for standard-layout types, and the offset checks
// below apply it to every record. Requiring trivially copyable keeps each record a plain run of
// bytes that can be copied byte for byte. The #type stringizing names the record in the message.
// For example, the row X(FileDecl, 55) yields "FileDecl must be a plain record".
#define Q9_CHECK_STANDARD_LAYOUT(type, size)                                 \
  static_assert(std::is_standard_layout_v<type> &&                           \
                    std::is_trivially_copyable_v<type>,                      \
                #type " must be a plain record");
// Expands to one static_assert for each of the nine records listed in Q9_SHARED_SIZES. It sits
// outside the UINTPTR_MAX test, so this check binds 64-bit builds too, where the exact offsets are
// not asserted. A record that gains a virtual function, a reference member or a user-defined copy
// then fails to compile on every target, not just 32-bit ones. The macro is undefined right after
// use so that its name does not reach files that include this header.
Q9_SHARED_SIZES(Q9_CHECK_STANDARD_LAYOUT)
#undef Q9_CHECK_STANDARD_LAYOUT

#if UINTPTR_MAX == 0xFFFFFFFFu
#define Q9_CHECK_OFFSET(type, field, offset)                                 \
  static_assert(offsetof(type, field) == (offset),                           \
                #type "::" #field " must lie at offset " #offset);
#define Q9_CHECK_SIZE(type, size)                                            \
  static_assert(sizeof(type) == (size), #type " must be " #size " bytes");
Q9_SHARED_FIELDS(Q9_CHECK_OFFSET)
Q9_SHARED_SIZES(Q9_CHECK_SIZE)
#undef Q9_CHECK_OFFSET
#undef Q9_CHECK_SIZE
#endif

// clang-format on

}  // namespace q9dos

#endif  // Q9_HOST_SHARED_OFFSETS_H_
