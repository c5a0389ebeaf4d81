// The scenarios that the fault, allocation and crash sweeps replay. Each
// opens the file, works on it and closes it; together they cover the open
// modes, appends, writes at positions (behind the end too), reads and
// walks, position strings and end tests, cuts and empties, buffer and
// buffering changes, flushes and locks, and creating and removing the file.
// Copies and renames are left out: they go to the platform's files, not to
// the in-memory files that the sweeps fail.
#include "host/opcodes.h"
#include "tests/reliability/harness.h"

namespace q9dos {

namespace {

constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXY";  // 2.5 records of 10

Step Op(int32_t op, uintptr_t a = 0, uintptr_t b = 0) { return {op, a, b, ""}; }
Step Rec(const std::string& text) { return {kSetRecord, 0, 0, text}; }
Step Send(const std::string& text) { return {OP_SEND, 0, 0, text}; }
// OP_RESET or OP_REGET with the position string of `pos`, or its first
// `bytes` bytes.
Step Pos(int32_t op, uint32_t pos, size_t bytes = 4) {
  std::string text;
  for (size_t i = 0; i < bytes; ++i) text.push_back(static_cast<char>(pos >> (8 * i)));
  return {op, 0, 0, text};
}

std::vector<Scenario> MakeCorpus() {
  std::vector<Scenario> c;
  c.push_back(
      {"shared appends",
       kLetters,
       10,
       {Op(OP_OPEN, 0x42), Rec("1111111111"), Op(OP_ADD), Rec("22222xxxxx"),
        Op(OP_ADD_LEN, 5), Op(OP_FLUSH), Op(OP_GET, 26), Op(OP_NEXT), Op(OP_RECORDS),
        Rec("3333333333"), Op(OP_APPEND), Op(OP_BYTES), Op(OP_CLOSE)},
       true});
  c.push_back(
      {"buffered puts",
       kLetters,
       10,
       {Op(OP_OPEN, 0x12), Rec("aaaaaaaaaa"), Op(OP_PUT_POS, 1), Rec("bbbbbbbbbb"),
        Op(OP_PUT_POS, 11), Op(OP_GET, 1), Rec("cccccccccc"), Op(OP_PUT), Op(OP_ADD),
        Op(OP_FLUSH), Rec("dddddddddd"), Op(OP_PUT_POS, 60), Op(OP_GET, 56),
        Op(OP_PUT_POS_LEN, 3, 4), Op(OP_CLOSE)},
       true});
  c.push_back(
      {"walks",
       kLetters,
       10,
       {Op(OP_OPEN, 0x12), Op(OP_SET), Op(OP_NEXT), Op(OP_NEXT), Op(OP_NEXT), Op(OP_NEXT),
        Op(OP_PREVIOUS), Op(OP_PREVIOUS), Op(OP_PREVIOUS), Op(OP_SET), Op(OP_PREVIOUS),
        Op(OP_SET_POS, 5), Op(OP_NEXT), Op(OP_POINTER), Op(OP_GET_LEN, 3, 4),
        Op(OP_BYTES), Op(OP_RECORDS), Op(OP_CLOSE)},
       false});
  c.push_back({"direct walks",
               kLetters,
               10,
               {Op(OP_OPEN, 0x42), Op(OP_NEXT), Op(OP_NEXT), Op(OP_NEXT), Op(OP_PREVIOUS),
                Op(OP_GET, 25), Op(OP_GET, 26), Op(OP_POINTER), Op(OP_CLOSE)},
               false});
  c.push_back({"cuts and empties",
               kLetters,
               10,
               {Op(OP_OPEN, 0x02), Op(OP_PUT_POS_LEN, 11, 0), Op(OP_BYTES),
                Rec("eeeeeeeeee"), Op(OP_ADD), Op(OP_FLUSH), Op(OP_EMPTY), Op(OP_ADD),
                Op(OP_ADD_LEN, 0), Op(OP_RECORDS), Op(OP_CLOSE)},
               true});
  c.push_back(
      {"buffered cuts",
       kLetters,
       10,
       {Op(OP_OPEN, 0x12), Rec("ffffffffff"), Op(OP_ADD), Op(OP_PUT_POS_LEN, 21, 0),
        Op(OP_ADD), Op(OP_GET, 21), Op(OP_EMPTY), Op(OP_ADD), Op(OP_CLOSE)},
       true});
  c.push_back({"buffer changes",
               kLetters,
               10,
               {Op(OP_OPEN, 0x12), Send("FILEBUFFERS=1"), Rec("gggggggggg"), Op(OP_ADD),
                Send("QUICKSCAN=OFF"), Op(OP_ADD), Send("quickscan=on"),
                Op(OP_PUT_POS, 3), Send("FILEBUFFERS=4"), Op(OP_GET, 1),
                Send("FILEBUFFERS"), Op(OP_FLUSH), Send("QUICKSCAN"), Op(OP_CLOSE)},
               true});
  c.push_back(
      {"locks",
       kLetters,
       10,
       {Op(OP_OPEN, 0x42), Op(OP_LOCK), Rec("hhhhhhhhhh"), Op(OP_ADD), Op(OP_LOCK),
        Op(OP_UNLOCK), Op(OP_UNLOCK), Op(OP_ADD), Op(OP_UNLOCK), Op(OP_CLOSE)},
       true});
  c.push_back({"read only",
               kLetters,
               10,
               {Op(OP_OPEN, 0x40), Op(OP_CREATE), Op(OP_GET, 1), Rec("iiiiiiiiii"),
                Op(OP_ADD), Op(OP_PUT_POS, 1), Op(OP_NEXT), Op(OP_CLOSE)},
               false});
  c.push_back(
      {"reopen",
       kLetters,
       10,
       {Op(OP_OPEN, 0x12), Rec("jjjjjjjjjj"), Op(OP_ADD), Op(OP_CLOSE), Op(OP_OPEN, 0x42),
        Op(OP_GET, 26), Rec("kkkkkkkkkk"), Op(OP_PUT_POS, 1), Op(OP_CLOSE)},
       true});
  c.push_back(
      {"records as large as the buffer",
       "",
       300,
       {Op(OP_OPEN, 0x12), Send("FILEBUFFERS=0"), Rec(std::string(300, 'L')), Op(OP_ADD),
        Rec(std::string(300, 'M')), Op(OP_ADD), Op(OP_GET, 1), Rec(std::string(300, 'N')),
        Op(OP_PUT_POS, 150), Op(OP_NEXT), Op(OP_CLOSE)},
       true});
  c.push_back({"position strings and end tests",
               kLetters,
               10,
               {Op(OP_OPEN, 0x12), Rec("pppppppppp"), Op(OP_ADD), Op(OP_SET_POS, 35),
                Op(OP_EOF), Op(OP_SET_POS, 36), Op(OP_EOF), Pos(OP_RESET, 11),
                Op(OP_NEXT), Op(OP_EOF), Pos(OP_REGET, 26), Op(OP_POINTER),
                Pos(OP_REGET, 0, 0), Op(OP_POINTER), Pos(OP_REGET, 31, 1),
                Op(OP_LOCK_WAIT, 0), Op(OP_ADD), Op(OP_UNLOCK), Op(OP_CLOSE)},
               false});
  // A create and a remove refused while the file is open, a remove of the
  // closed file and of the missing one, an open of the missing file, and a
  // create that starts it again.
  c.push_back(
      {"create and remove",
       kLetters,
       10,
       {Op(OP_CREATE), Op(OP_OPEN, 0x12), Rec("mmmmmmmmmm"), Op(OP_ADD), Op(OP_ADD),
        Op(OP_FLUSH), Op(OP_CREATE), Op(OP_REMOVE), Op(OP_EMPTY), Op(OP_ADD),
        Op(OP_CLOSE), Op(OP_REMOVE), Op(OP_REMOVE), Op(OP_OPEN, 0x42), Op(OP_CREATE),
        Op(OP_OPEN, 0x42), Rec("nnnnnnnnnn"), Op(OP_ADD), Op(OP_CLOSE)},
       true,
       /*may_create=*/true});
  // A create empties the file under an open that only reads and denies
  // nothing; the file ends removed.
  c.push_back({"create under a reader, then remove",
               kLetters,
               10,
               {Op(OP_OPEN, 0x40), Op(OP_GET, 1), Op(OP_CREATE), Op(OP_GET, 1),
                Op(OP_BYTES), Op(OP_CLOSE), Op(OP_REMOVE)},
               true,
               /*may_create=*/true});
  return c;
}

}  // namespace

const std::vector<Scenario>& Corpus() {
  static const std::vector<Scenario>& corpus = *new std::vector<Scenario>(MakeCorpus());
  return corpus;
}

}  // namespace q9dos
