// Code page conversion by the C library's iconv.
#if !defined(_WIN32)

#include <iconv.h>

#include <cerrno>
#include <cstdint>

#include "layout/text/text_converter.h"

namespace q9dos {

namespace {

// The value iconv_open returns on failure; it also marks a descriptor that was never opened, so
// ~Converter closes only the ones that were opened.
const iconv_t kNoConversion = reinterpret_cast<iconv_t>(static_cast<intptr_t>(-1));

// Uses the same ISO-8859 range as DescriptionOf; any other page becomes "CP" and its number (1252
// gives "CP1252"), and whether the C library knows that name decides whether OpenConverter
// succeeds.
std::string IconvName(uint32_t code_page) {
  if (code_page == 65001) return "UTF-8";
  if (code_page > 28590 && code_page <= 28606)
    return "ISO-8859-" + std::to_string(code_page - 28590);
  return "CP" + std::to_string(code_page);
}

// Converts all of `in`, growing `out` as needed. False on a sequence the
// conversion cannot take; *stopped_at is then its offset in `in`.
bool Convert(iconv_t cd, const char* in, size_t count, std::string* out,
             size_t* stopped_at) {
  // The descriptor is reused across calls, so shift state left by an earlier or failed conversion
  // must not carry into this one.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
  // Starts with 4 bytes per input byte plus 16, so 10 input bytes get 56 bytes of room.
  out->assign(count * 4 + 16, '\0');
  char* from = const_cast<char*>(in);
  size_t left = count;
  size_t written = 0;
  while (left > 0) {
    // Recomputed on each pass because the resize below may move the buffer.
    char* to = &(*out)[written];
    size_t room = out->size() - written;
    const size_t result = iconv(cd, &from, &left, &to, &room);
    // iconv lowers room as it writes, so what has been written is the size minus the room that is
    // left.
    written = out->size() - room;
    if (result != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) {
      // Doubling keeps the bytes already written; the loop resumes where iconv stopped.
      out->resize(out->size() * 2);
      continue;
    }
    *stopped_at = static_cast<size_t>(from - in);  // EILSEQ, or EINVAL: cut short
    return false;
  }
  // Cuts off the unused room.
  out->resize(written);
  return true;
}

}  // namespace

class TextEncoding::Converter {
 public:
  iconv_t to_utf8 = kNoConversion;
  iconv_t from_utf8 = kNoConversion;
  iconv_t utf8_check = kNoConversion;  // UTF-8 to UTF-32: fails only on bad UTF-8

  ~Converter() {
    for (iconv_t cd : {to_utf8, from_utf8, utf8_check})
      if (cd != kNoConversion) iconv_close(cd);
  }
};

void TextEncoding::ConverterDeleter::operator()(Converter* converter) const {
  delete converter;
}

TextEncoding::ConverterPtr OpenConverter(uint32_t code_page) {
  // Held by the smart pointer, so if any open below fails, returning nullptr deletes it and
  // ~Converter closes the descriptors that did open.
  TextEncoding::ConverterPtr converter(new TextEncoding::Converter);
  const std::string name = IconvName(code_page);
  converter->to_utf8 = iconv_open("UTF-8", name.c_str());
  converter->from_utf8 = iconv_open(name.c_str(), "UTF-8");
  // Every valid UTF-8 character exists in UTF-32LE, so this conversion fails only on malformed
  // input.
  converter->utf8_check = iconv_open("UTF-32LE", "UTF-8");
  if (converter->to_utf8 == kNoConversion || converter->from_utf8 == kNoConversion ||
      converter->utf8_check == kNoConversion)
    return nullptr;
  return converter;
}

bool ConvertToUtf8(TextEncoding::Converter& converter, const char* bytes, size_t count,
                   std::string* utf8) {
  size_t ignored;
  return Convert(converter.to_utf8, bytes, count, utf8, &ignored);
}

bool ConvertFromUtf8(TextEncoding::Converter& converter, const std::string& utf8,
                     std::string* bytes, size_t* bad_at) {
  size_t stopped_at = 0;
  if (Convert(converter.from_utf8, utf8.data(), utf8.size(), bytes, &stopped_at))
    return true;
  std::string ignored;
  size_t invalid_at;
  // A second pass tells the two failures apart: if the text is valid UTF-8, the first stop was a
  // character missing from the code page, at stopped_at.
  const bool valid =
      Convert(converter.utf8_check, utf8.data(), utf8.size(), &ignored, &invalid_at);
  *bad_at = valid ? stopped_at : std::string::npos;
  return false;
}

}  // namespace q9dos

#endif  // !defined(_WIN32)
