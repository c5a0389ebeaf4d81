// Text fields in a code page: encoding= shows them as UTF-8 text, compares
// them as text and writes the code page's bytes.
#include <fstream>
#include <string>
#include <vector>

#include "tests/sqlite/sql_fixture.h"

namespace q9dos {

namespace {

using Strings = std::vector<std::string>;

constexpr uint32_t kPersonLength = 4 + 8 + 8;

// Müller of Wien and Lee of Oslo, with the names in code page 850.
void WritePeople(const std::filesystem::path& dir) {
  std::ofstream(dir / "people.layout")
      << "ID long\nNAME_LAST string(8)\nCITY zstring(8)\n";
  std::ofstream(dir / "people.dat", std::ios::binary)
      << std::string("\x01\x00\x00\x00M\x81ller  Wien\0\0\0\0", kPersonLength)
      << std::string("\x02\x00\x00\x00Lee     Oslo\0\0\0\0", kPersonLength);
}

TEST_F(SqlTest, EncodingShowsAndWritesTheCodePagesText) {
  WritePeople(dir_);
  Rows(
      "CREATE VIRTUAL TABLE p USING dosfile('people.dat', 'people.layout', "
      "encoding=850)");
  EXPECT_EQ(
      Rows("SELECT ID, NAME_LAST, typeof(NAME_LAST) FROM p WHERE NAME_LAST = 'Müller'"),
      Strings{"1|Müller|text"});
  Rows("UPDATE p SET CITY = 'Zürich' WHERE ID = 2");
  EXPECT_EQ(FileBytes("people.dat").substr(kPersonLength + 12, 8),
            std::string("Z\x81rich\0\0", 8));
  EXPECT_EQ(Rows("SELECT CITY FROM p ORDER BY ID"), (Strings{"Wien", "Zürich"}));
  // The table-valued form takes the code page as its fifth argument.
  EXPECT_EQ(Rows("SELECT record FROM dosfile('people.dat', 'people.layout', '0x40', '', "
                 "'cp850') WHERE position = 1"),
            Strings{R"({"ID":1,"NAME_LAST":"Müller","CITY":"Wien"})"});
  // A character the code page lacks is refused, naming it.
  EXPECT_NE(
      Error("UPDATE p SET CITY = '5 €' WHERE ID = 1").find("is not in code page 850"),
      std::string::npos);
}

TEST_F(SqlTest, WithoutEncodingTheRefusalNamesTheArgumentThatGivesIt) {
  WritePeople(dir_);
  Rows("CREATE VIRTUAL TABLE p USING dosfile('people.dat', 'people.layout')");
  EXPECT_EQ(Rows("SELECT typeof(NAME_LAST) FROM p WHERE ID = 1"), Strings{"blob"});
  const std::string refused = Error("UPDATE p SET CITY = 'Zürich' WHERE ID = 2");
  EXPECT_NE(refused.find("encoding= in SQL"), std::string::npos) << refused;
  const std::string unknown = Error(
      "CREATE VIRTUAL TABLE q USING dosfile('people.dat', 'people.layout', "
      "encoding=ebcdic)");
  EXPECT_NE(unknown.find("\"ebcdic\" is not a code page"), std::string::npos) << unknown;
}

}  // namespace

}  // namespace q9dos
