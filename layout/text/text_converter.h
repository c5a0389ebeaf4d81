// The platform's half of TextEncoding: one converter between a code page
// and UTF-8. text_encoding_posix.cc holds the iconv version,
// text_encoding_win32.cc the Windows one; each compiles to nothing on the
// other platform.
#ifndef Q9_LAYOUT_TEXT_TEXT_CONVERTER_H_
#define Q9_LAYOUT_TEXT_TEXT_CONVERTER_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "layout/text/text_encoding.h"

namespace q9dos {

// nullptr when the platform does not convert the code page.
TextEncoding::ConverterPtr OpenConverter(uint32_t code_page);

bool ConvertToUtf8(TextEncoding::Converter& converter, const char* bytes, size_t count,
                   std::string* utf8);
// False when the text is not UTF-8 (*bad_at is then npos) or a character
// is not in the code page (*bad_at is then the offset of its first byte).
bool ConvertFromUtf8(TextEncoding::Converter& converter, const std::string& utf8,
                     std::string* bytes, size_t* bad_at);

}  // namespace q9dos

#endif  // Q9_LAYOUT_TEXT_TEXT_CONVERTER_H_
