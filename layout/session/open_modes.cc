/*
 * Turns an open mode typed as text into a number and explains a failed shared open. ParseOpenMode
 * reads hexadecimal after "0x" or decimal otherwise through ParseNumber, then checks the access
 * and sharing fields with ValidAccessAndSharing. A decimal value must also have no bits outside
 * kModeBits, so a number meant as hexadecimal is caught, and the message suggests the hexadecimal
 * reading when that is a mode. SharingViolationHint picks one of four messages from whether the
 * failed open writes and whether its own sharing lets everyone in.
 */
#include "layout/session/open_modes.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "host/file_services.h"
#include "host/host_errors.h"
#include "layout/base/record_error.h"

namespace q9dos {

namespace {

// The bits the runtime reads; the others carry nothing.
constexpr uint32_t kModeBits = kAccessMask | kShareMask;

bool ValidAccessAndSharing(uint32_t mode) {
  // Both fields count up from zero, so an upper bound alone checks each; bits outside the two
  // masks are not looked at here.
  return (mode & kAccessMask) <= kAccessReadWrite &&
         (mode & kShareMask) <= kShareDenyNone;
}

std::string Hex(uint32_t mode) {
  char text[16];
  // "%02X" pads to at least two digits (66 gives "0x42"); 16 bytes hold "0x", eight digits and the
  // terminator.
  snprintf(text, sizeof text, "0x%02X", mode);
  return text;
}

bool ParseNumber(const std::string& digits, int base, uint32_t* value) {
  // strtoull would take a sign or leading blanks.
  if (digits.empty() || !isxdigit(static_cast<unsigned char>(digits[0]))) return false;
  char* end = nullptr;
  errno = 0;
  const unsigned long long number = strtoull(digits.c_str(), &end, base);
  // The first-character test lets a hex digit through even for base 10: "1a" in base 10 stops at
  // 'a', leaves `end` short of the terminator and is refused. ERANGE and values above 32 bits are
  // refused too.
  if (*end != 0 || errno != 0 || number > 0xFFFFFFFFull) return false;
  *value = static_cast<uint32_t>(number);
  return true;
}

// What the sharing of a mode keeps from other programs.
const char* SharingEffect(uint32_t mode) {
  switch (mode & kShareMask) {
    case kShareDenyAll:
      return "wants the file to itself";
    case kShareDenyRead:
      return "keeps others from reading";
    default:
      return "keeps others from writing";
  }
}

}  // namespace

uint32_t ParseOpenMode(const std::string& text, const std::string& option) {
  // "0x" alone is too short to count as hexadecimal, so it goes to the decimal parse and fails at
  // the 'x'.
  const bool hex =
      text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  uint32_t mode = 0;
  if (!ParseNumber(hex ? text.substr(2) : text, hex ? 16 : 10, &mode))
    throw RecordError(kErrInvalidParameter,
                      option + " \"" + text + "\" is not a 32-bit number (e.g. 0x42)");
  if (!ValidAccessAndSharing(mode))
    throw RecordError(
        kErrInvalidParameter,
        option + " " + text +
            " is no open mode: the access (mode AND 3) must be "
            "0, 1 or 2 and the sharing (mode AND 0xF0) 0x00, 0x10, 0x20, 0x30 or 0x40");
  // Hexadecimal may carry any other bits, but decimal must be exactly a mode. "42" is 0x2A: access
  // 2 and sharing 0x20 pass, but bit 0x08 lies outside kModeBits, so it is refused. Read as
  // hexadecimal, "42" is 0x42, a valid mode with no other bits, so the message asks about 0x42.
  if (!hex && (mode & ~kModeBits) != 0) {
    std::string why = option + " " + text + " is decimal " + text + " (" + Hex(mode) +
                      "), not an open mode";
    uint32_t read_as_hex = 0;
    if (ParseNumber(text, 16, &read_as_hex) && ValidAccessAndSharing(read_as_hex) &&
        (read_as_hex & ~kModeBits) == 0)
      why += " (did you mean 0x" + text + "?)";
    else
      why += "; give it in hexadecimal, e.g. 0x42";
    throw RecordError(kErrInvalidParameter, why);
  }
  return mode;
}

std::string SharingViolationHint(uint32_t mode) {
  // Write-only and read/write both count as writing.
  const bool writes = (mode & kAccessMask) != kAccessRead;
  const uint32_t sharing = mode & kShareMask;
  // A read in compatibility mode shares as deny-none does.
  const bool shares_all =
      sharing == kShareDenyNone || (!writes && sharing == kShareCompat);
  const std::string in_another = "the file is open in another program";
  // A read that lets everyone in can only have been refused by a holder that denies reading.
  if (!writes && shares_all)
    return in_another +
           " that lets no one else read it; it must close the file, or open it "
           "shared (0x40 or 0x42), first";
  if (!writes)
    return in_another + ", and open mode " + Hex(mode) + " " + SharingEffect(mode) +
           "; --read-only reads beside a program that lets others read";
  // A write that shares everything was refused because the holder denies writing.
  if (shares_all)
    return in_another +
           " that does not let others write it; it would have to open it "
           "shared (0x42 or 0x40) for this to write beside it";
  return in_another + ", and open mode " + Hex(mode) + " " + SharingEffect(mode) +
         "; --shared writes beside a program that opened it shared (0x42 or 0x40)";
}

}  // namespace q9dos
