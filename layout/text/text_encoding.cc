/*
 * Maps an encoding name to a code page number, names it for messages, and opens the platform's
 * converter for it. Conversion in either direction then goes through that converter. The
 * constructor throws unless both the name and the converter work, so a constructed object always
 * holds a converter that ToUtf8 and FromUtf8 dereference without checking. Empty input never
 * reaches the converter, and a failed conversion from UTF-8 becomes a message that quotes the
 * text.
 */
#include "layout/text/text_encoding.h"

#include <cctype>

#include "host/host_errors.h"
#include "layout/base/hex_text.h"
#include "layout/base/record_error.h"
#include "layout/text/text_converter.h"

namespace q9dos {

namespace {

constexpr uint32_t kIsoLatinBase = 28590;  // ISO-8859-N is code page 28590 + N
constexpr uint32_t kUtf8CodePage = 65001;

std::string Lower(const std::string& text) {
  std::string lower;
  for (char c : text) lower += static_cast<char>(tolower(static_cast<unsigned char>(c)));
  return lower;
}

// The number `text` spells (1..99999), or 0.
uint32_t Number(const std::string& text) {
  // At most five digits, so stoul can neither overflow nor throw; signs and spaces fail the digit
  // check, and "0" or "00000" also give 0, the value for no code page.
  if (text.empty() || text.size() > 5 ||
      text.find_first_not_of("0123456789") != std::string::npos)
    return 0;
  return static_cast<uint32_t>(std::stoul(text));
}

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

std::string DescriptionOf(uint32_t code_page) {
  if (code_page == kUtf8CodePage) return "UTF-8";
  // Only 28591..28606 are named ISO-8859-1..16, the same range CodePageOfName accepts; 28590
  // itself stays "code page 28590".
  if (code_page > kIsoLatinBase && code_page <= kIsoLatinBase + 16)
    return "ISO-8859-" + std::to_string(code_page - kIsoLatinBase);
  return "code page " + std::to_string(code_page);
}

// The character of `utf8` that starts at `at`: its lead byte and the
// continuation bytes after it.
std::string CharacterAt(const std::string& utf8, size_t at) {
  // Continuation bytes look like 10xxxxxx: for "é" (C3 A9) at offset 0, end stops at 2 and two
  // bytes are returned.
  size_t end = at + 1;
  while (end < utf8.size() && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80)
    ++end;
  return utf8.substr(at, end - at);
}

}  // namespace

uint32_t CodePageOfName(const std::string& name) {
  const std::string lower = Lower(name);
  if (lower == "latin1" || lower == "latin-1") return kIsoLatinBase + 1;
  if (lower == "utf-8" || lower == "utf8") return kUtf8CodePage;
  // The first ISO prefix that matches decides: "iso-8859-17" gives 0 instead of falling through to
  // the number rules below.
  for (const char* prefix : {"iso-8859-", "iso8859-"}) {
    if (!StartsWith(lower, prefix)) continue;
    const uint32_t part = Number(lower.substr(std::string(prefix).size()));
    return part >= 1 && part <= 16 ? kIsoLatinBase + part : 0;
  }
  // "cp850" gives 850 and "windows-1252" gives 1252, while "cpx" gives 0 without trying the
  // bare-number rule.
  for (const char* prefix : {"windows-", "cp", "ibm"})
    if (StartsWith(lower, prefix))
      return Number(lower.substr(std::string(prefix).size()));
  return Number(lower);
}

TextEncoding::TextEncoding(const std::string& name) : code_page_(CodePageOfName(name)) {
  if (code_page_ == 0)
    throw RecordError(
        kErrInvalidParameter,
        "encoding \"" + name +
            "\" is not a code page (e.g. 850, cp437, windows-1252, latin1)");
  // The description is set before the converter is opened because the error message below quotes
  // it.
  description_ = DescriptionOf(code_page_);
  converter_ = OpenConverter(code_page_);
  if (converter_ == nullptr)
    throw RecordError(kErrInvalidParameter, "encoding \"" + name + "\": " + description_ +
                                                " is not converted on this system");
}

TextEncoding::~TextEncoding() = default;

bool TextEncoding::ToUtf8(const char* bytes, size_t count, std::string* utf8) const {
  // Clearing first makes an empty input yield an empty output without a converter call.
  utf8->clear();
  return count == 0 || ConvertToUtf8(*converter_, bytes, count, utf8);
}

std::string TextEncoding::FromUtf8(const std::string& utf8, std::string* bytes) const {
  bytes->clear();
  size_t bad_at = std::string::npos;
  if (utf8.empty() || ConvertFromUtf8(*converter_, utf8, bytes, &bad_at)) return "";
  // npos means the input itself was not UTF-8, so it is shown as hex rather than quoted as text.
  if (bad_at == std::string::npos)
    return "a text that is not UTF-8: " +
           HexValue(reinterpret_cast<const uint8_t*>(utf8.data()), utf8.size());
  // Otherwise bad_at is the lead byte of the missing character, and the whole character is quoted.
  return "\"" + utf8 + "\": \"" + CharacterAt(utf8, bad_at) + "\" is not in " +
         description_;
}

}  // namespace q9dos
