// The code page of a file's text fields, and the conversion of that text
// to and from UTF-8, the text of CSV, JSON and the terminal.
//
// Names: a code page number ("850", "cp850", "ibm850", "windows-1252"),
// "latin1", "latin-1", "iso-8859-N" (code page 28590 + N) or "utf-8"
// (65001), in any case. The conversion is the platform's: iconv on POSIX,
// MultiByteToWideChar and WideCharToMultiByte on Windows, so a code page is
// accepted when the platform converts it.
//
// A converter keeps its conversion state between calls: one thread at a
// time.
#ifndef Q9_LAYOUT_TEXT_TEXT_ENCODING_H_
#define Q9_LAYOUT_TEXT_TEXT_ENCODING_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace q9dos {

class TextEncoding {
 public:
  // Throws RecordError (invalid parameter) for a name that is no code page
  // or one the platform does not convert.
  explicit TextEncoding(const std::string& name);
  ~TextEncoding();
  TextEncoding(const TextEncoding&) = delete;
  TextEncoding& operator=(const TextEncoding&) = delete;

  uint32_t CodePage() const { return code_page_; }
  // "code page 850", "ISO-8859-1", "UTF-8".
  const std::string& Description() const { return description_; }

  // Bytes of the code page as UTF-8. False when a byte (or sequence) has no
  // character in the code page; *utf8 is then unspecified.
  bool ToUtf8(const char* bytes, size_t count, std::string* utf8) const;
  // UTF-8 as bytes of the code page. Returns "" or the problem, quoting the
  // text: it is not UTF-8, or a character of it is not in the code page.
  std::string FromUtf8(const std::string& utf8, std::string* bytes) const;

  // The platform's converter (text_encoding_posix.cc, text_encoding_win32.cc).
  class Converter;
  struct ConverterDeleter {
    void operator()(Converter* converter) const;
  };
  using ConverterPtr = std::unique_ptr<Converter, ConverterDeleter>;

 private:
  uint32_t code_page_;
  std::string description_;
  ConverterPtr converter_;
};

// The code page a name stands for, or 0 when it names none.
uint32_t CodePageOfName(const std::string& name);

}  // namespace q9dos

#endif  // Q9_LAYOUT_TEXT_TEXT_ENCODING_H_
