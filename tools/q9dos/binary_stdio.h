// Standard input and output that pass bytes as they are, so that CSV keeps
// its "\r\n" and a script or import read from standard input is not changed
// on the way. Where text and binary streams are the same, this does nothing.
#ifndef Q9_TOOLS_Q9DOS_BINARY_STDIO_H_
#define Q9_TOOLS_Q9DOS_BINARY_STDIO_H_

namespace q9dos {

// Call before anything is read or written.
void SetBinaryStdio();

}  // namespace q9dos

#endif  // Q9_TOOLS_Q9DOS_BINARY_STDIO_H_
