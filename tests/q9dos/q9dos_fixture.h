// Runs the built q9dos in a fresh folder, with its output to files or to a
// pseudo-terminal, for tests that check its output and exit status. The
// folder starts with item.layout (kLayout) and items.csv (kCsv).
//
//   TEST_F(Q9dos, Something) {
//     MakeItems();
//     Outcome o = Run("dump items.dat -l item.layout");
//     EXPECT_EQ(o.status, 0) << o.err;
//   }
#ifndef Q9_TESTS_Q9DOS_Q9DOS_FIXTURE_H_
#define Q9_TESTS_Q9DOS_Q9DOS_FIXTURE_H_

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace q9dos {

struct Outcome {
  int status;  // exit status, -1 when q9dos did not exit normally
  std::string out, err;
};

std::string ReadAll(const std::filesystem::path& path);
void WriteAll(const std::filesystem::path& path, const std::string& text);
bool Contains(const std::string& text, const std::string& part);
int Lines(const std::string& text);

#if defined(_WIN32)
inline constexpr const char* kProgramName = "q9dos.exe";
inline constexpr const char* kRuntimeLibrary = "q9runx.dll";
#else
inline constexpr const char* kProgramName = "q9dos";
inline constexpr const char* kRuntimeLibrary = "libq9runx.so";
#endif

// The path of `name` in the folder of the built programs and libraries.
std::string BuiltFile(const std::string& name);

// A small layout: 30 bytes with a group, strings, integers and decimals.
inline constexpr const char* kLayout =
    "record ITEM\n"
    "ID      long\n"
    "group NAME\n"
    "  FIRST string(8)\n"
    "  LAST  zstring(6)\n"
    "end\n"
    "PRICE   packed-decimal(7,2)\n"
    "QTY     ushort\n"
    "CODE    binary(2) over QTY\n"
    "RATE    real4\n"
    "FLAG    byte\n";
inline constexpr uint32_t kRecordLength = 4 + 8 + 6 + 4 + 2 + 4 + 1;

inline constexpr const char* kCsv =
    "ID,NAME.FIRST,NAME.LAST,PRICE,QTY,RATE,FLAG\r\n"
    "1,Ann,Lee,12.50,3,0.5,0\r\n"
    "2,\"Bo, Jr\",Kim,-0.75,65535,0.125,1\r\n"
    "3,,Ng,99999.99,0,-2,255\r\n";

class Q9dos : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Runs q9dos with `args` (shell words) in the folder, `input` on its
  // standard input.
  Outcome Run(const std::string& args, const std::string& input = "");
#if !defined(_WIN32)
  // Runs q9dos with `args` (one word each) in the folder, with a
  // pseudo-terminal as its standard input, output and error; `out` holds
  // all it wrote there, with the terminal's "\r\n" for each newline.
  Outcome RunOnTerminal(const std::vector<std::string>& args);
#endif

  // Imports items.csv into a new items.dat.
  void MakeItems();

  std::filesystem::path dir_;
};

}  // namespace q9dos

#endif  // Q9_TESTS_Q9DOS_Q9DOS_FIXTURE_H_
