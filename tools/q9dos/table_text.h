// An aligned text table: a header, a rule and the rows, each column as wide
// as its widest cell; columns are set apart by two blanks. Cells are UTF-8
// and measured in characters (code points), not bytes.
#ifndef Q9_TOOLS_Q9DOS_TABLE_TEXT_H_
#define Q9_TOOLS_Q9DOS_TABLE_TEXT_H_

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

namespace q9dos {

// The characters of UTF-8 `text`: its bytes less the continuation bytes.
size_t TextWidth(const std::string& text);

class TextTable {
 public:
  explicit TextTable(std::vector<std::string> header) : header_(std::move(header)) {}
  void Add(std::vector<std::string> row) { rows_.push_back(std::move(row)); }
  void Print(std::ostream& out) const;

 private:
  std::vector<std::string> header_;
  std::vector<std::vector<std::string>> rows_;
};

}  // namespace q9dos

#endif  // Q9_TOOLS_Q9DOS_TABLE_TEXT_H_
