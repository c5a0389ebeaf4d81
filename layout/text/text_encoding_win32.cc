// Code page conversion by the system's MultiByteToWideChar and
// WideCharToMultiByte, through UTF-16.
#if defined(_WIN32)

#include <windows.h>

#include <climits>

#include "layout/text/text_converter.h"

namespace q9dos {

namespace {

// UTF-16 of `count` bytes of `code_page`; false on a byte sequence the code
// page does not define, or a text too long for the system call.
bool ToWide(UINT code_page, const char* bytes, size_t count, std::wstring* wide) {
  if (count > INT_MAX) return false;
  const int length = static_cast<int>(count);
  const int needed =
      MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, bytes, length, nullptr, 0);
  if (needed <= 0) return false;
  wide->assign(static_cast<size_t>(needed), L'\0');
  return MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, bytes, length, &(*wide)[0],
                             needed) == needed;
}

// `wide` in `code_page`; false when a character is not in it.
bool FromWide(UINT code_page, const std::wstring& wide, std::string* bytes) {
  const bool utf8 = code_page == CP_UTF8;
  // UTF-8 takes no default character; every other code page reports its use.
  const DWORD flags = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
  BOOL used_default = FALSE;
  BOOL* used = utf8 ? nullptr : &used_default;
  const int length = static_cast<int>(wide.size());
  const int needed = WideCharToMultiByte(code_page, flags, wide.data(), length, nullptr,
                                         0, nullptr, used);
  if (needed <= 0 || used_default) return false;
  bytes->assign(static_cast<size_t>(needed), '\0');
  return WideCharToMultiByte(code_page, flags, wide.data(), length, &(*bytes)[0], needed,
                             nullptr, used) == needed &&
         !used_default;
}

}  // namespace

class TextEncoding::Converter {
 public:
  UINT code_page = 0;
};

void TextEncoding::ConverterDeleter::operator()(Converter* converter) const {
  delete converter;
}

TextEncoding::ConverterPtr OpenConverter(uint32_t code_page) {
  if (!IsValidCodePage(code_page)) return nullptr;
  TextEncoding::ConverterPtr converter(new TextEncoding::Converter);
  converter->code_page = code_page;
  return converter;
}

bool ConvertToUtf8(TextEncoding::Converter& converter, const char* bytes, size_t count,
                   std::string* utf8) {
  std::wstring wide;
  return ToWide(converter.code_page, bytes, count, &wide) &&
         FromWide(CP_UTF8, wide, utf8);
}

bool ConvertFromUtf8(TextEncoding::Converter& converter, const std::string& utf8,
                     std::string* bytes, size_t* bad_at) {
  std::wstring wide;
  if (!ToWide(CP_UTF8, utf8.data(), utf8.size(), &wide)) {
    *bad_at = std::string::npos;
    return false;
  }
  if (FromWide(converter.code_page, wide, bytes)) return true;
  // Find the character the code page lacks: convert one character at a
  // time, a character being a lead byte and its continuation bytes.
  for (size_t at = 0; at < utf8.size();) {
    size_t end = at + 1;
    while (end < utf8.size() && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80)
      ++end;
    std::string ignored;
    if (!ToWide(CP_UTF8, utf8.data() + at, end - at, &wide) ||
        !FromWide(converter.code_page, wide, &ignored)) {
      *bad_at = at;
      return false;
    }
    at = end;
  }
  *bad_at = 0;
  return false;
}

}  // namespace q9dos

#endif  // defined(_WIN32)
