// The expected outcome of every pair of opens of one file: the first open
// (row) is held while the second (column) is tried. 'o' granted, 'x' refused
// with 32. Windows' share-mode rules, with compatibility mode as the file
// services document it: with write access it acts as deny-write, read-only
// it acts as deny-none. Written out by hand as data, not computed, so that
// the implementations' shared rule is checked against an independent table.
#ifndef Q9_TESTS_FILES_SHARING_MATRIX_H_
#define Q9_TESTS_FILES_SHARING_MATRIX_H_

#include <cstdint>

namespace q9dos {

// Access 0 read, 1 write, 2 read/write; sharing compat, deny all, deny
// write, deny read, deny none.
constexpr uint32_t kMatrixModes[15] = {0x00, 0x01, 0x02, 0x10, 0x11, 0x12, 0x20, 0x21,
                                       0x22, 0x30, 0x31, 0x32, 0x40, 0x41, 0x42};

//                                     second open:
//                                     00 01 02 10 11 12 20 21 22 30 31 32 40 41 42
constexpr const char* kSharingMatrix[15] = {
    /* first 00  compat, read       */ "o  o  o  x  x  x  o  o  o  x  x  x  o  o  o",
    /* first 01  compat, write      */ "o  x  x  x  x  x  x  x  x  o  x  x  o  x  x",
    /* first 02  compat, read/write */ "o  x  x  x  x  x  x  x  x  x  x  x  o  x  x",
    /* first 10  deny all, read     */ "x  x  x  x  x  x  x  x  x  x  x  x  x  x  x",
    /* first 11  deny all, write    */ "x  x  x  x  x  x  x  x  x  x  x  x  x  x  x",
    /* first 12  deny all, r/w      */ "x  x  x  x  x  x  x  x  x  x  x  x  x  x  x",
    /* first 20  deny write, read   */ "o  x  x  x  x  x  o  x  x  x  x  x  o  x  x",
    /* first 21  deny write, write  */ "o  x  x  x  x  x  x  x  x  o  x  x  o  x  x",
    /* first 22  deny write, r/w    */ "o  x  x  x  x  x  x  x  x  x  x  x  o  x  x",
    /* first 30  deny read, read    */ "x  o  x  x  x  x  x  o  x  x  x  x  x  o  x",
    /* first 31  deny read, write   */ "x  x  x  x  x  x  x  x  x  x  o  x  x  o  x",
    /* first 32  deny read, r/w     */ "x  x  x  x  x  x  x  x  x  x  x  x  x  o  x",
    /* first 40  deny none, read    */ "o  o  o  x  x  x  o  o  o  x  x  x  o  o  o",
    /* first 41  deny none, write   */ "o  x  x  x  x  x  x  x  x  o  o  o  o  o  o",
    /* first 42  deny none, r/w     */ "o  x  x  x  x  x  x  x  x  x  x  x  o  o  o",
};

// Whether the second open may be granted while the first is held.
inline bool MatrixAllows(int first, int second) {
  return kSharingMatrix[first][second * 3] == 'o';
}

}  // namespace q9dos

#endif  // Q9_TESTS_FILES_SHARING_MATRIX_H_
