// The record services that follow a class descriptor: clearing a record
// (Qor$CLEAR) and converting its text fields between the OEM and the ANSI
// character set (Qor$OEMTOANSIdesc, Qor$ANSITOOEMdesc). Their declarations
// are in host/driver_services.h; this header states the rules they keep.
//
// All three work on the record size and fields that the descriptor states;
// the caller's record buffer holds at least that many bytes. A null record,
// or a null or malformed descriptor (one that DescriptorWalker refuses),
// leaves everything as it was. Each thread prepares what a descriptor asks
// for once and reuses it while the descriptor's bytes stay the same
// (record_plan.h).
//
// Qor$CLEAR(record, descriptor, value) sets every field to zero, its
// highest or its lowest value. The whole record first becomes zero bytes;
// then each element that owns its storage (record_storage.h: overlays keep
// what the field they overlay got) is set by its type:
//
//   type                       value 0        value > 0       value < 0
//   1 byte, 3, 7 unsigned      0              all bits set    0
//   2 short, 6 long,           0              0x7FFF...       0x8000...
//     4 date, 5 time
//   8, 9 IEEE reals            0.0            largest finite  its negative
//   10 packed decimal          0, sign 0xC    all digits 9,   all digits 9,
//                                             sign 0xC        sign 0xD
//   11 unpacked decimal        '0' digits     '9' digits      '0' digits
//   18 fixed string            blanks         0xFF bytes      zero bytes
//   19 zero-terminated string  zero bytes     0xFF bytes and  zero bytes
//                                             a final zero
//   20 length-prefixed string  zero bytes     length n-1 and  zero bytes
//                                             0xFF bytes
//   any other type, or a       zero bytes     0xFF bytes      zero bytes
//   number whose element size
//   is not its type's size
//
// A packed decimal has one digit per nibble, high nibble first, and its
// sign in the last nibble; its digit count comes from the descriptor, or
// fills every nibble when the descriptor gives none.
//
// Qor$OEMTOANSIdesc and Qor$ANSITOOEMdesc convert text fields in place by
// the platform's conversion (code_pages.h). Only elements that own their
// storage (record_storage.h) are converted, so no byte is converted twice
// and a text field laid over a number leaves the number alone. Per type: a fixed string
// (18) is converted whole; a zero-terminated string (19) up to its first zero byte; a
// length-prefixed string (20) keeps its length byte and has its first min(length, n-1)
// characters converted. Every other byte stays as it is.
#ifndef Q9_RUNTIME_RECORDS_RECORD_SERVICES_H_
#define Q9_RUNTIME_RECORDS_RECORD_SERVICES_H_

#include "host/driver_services.h"

#endif  // Q9_RUNTIME_RECORDS_RECORD_SERVICES_H_
