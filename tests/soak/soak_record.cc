/*
 * Turns a SoakRecord into its fixed 64-byte text and back. MakeSoakRecord prints the three counts
 * and their checksum, then pads to length with hex digits drawn from the checksum. ReadSoakRecord
 * parses the fields and accepts the bytes only when building the record again from them gives the
 * same 64 bytes, so a change to any byte, filler included, makes the read fail.
 */
#include "tests/soak/soak_record.h"

#include <cstdio>

namespace q9dos {

const char kSoakLayout[] =
    "record SOAK\n"
    "WRITER   string(4)\n"
    "SEQ      string(8)\n"
    "VERSION  string(8)\n"
    "CRC      string(9)\n"
    "FILL     string(35)\n";

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// Folds the four bytes of writer, sequence and version, lowest byte first, into a 32-bit hash:
// each byte is xored in, then the hash is multiplied, wrapping modulo 2^32.
uint32_t Checksum(const SoakRecord& r) {
  uint32_t h = 2166136261u;
  for (int v : {r.writer, r.sequence, r.version}) {
    for (int i = 0; i < 4; ++i) {
      h = (h ^ static_cast<uint8_t>(v >> (8 * i))) * 16777619u;
    }
  }
  return h;
}

}  // namespace

std::string MakeSoakRecord(const SoakRecord& r) {
  // Sized for any int; within the soak's counts the text is 29 bytes.
  char text[80];
  const uint32_t sum = Checksum(r);
  std::snprintf(text, sizeof text, "W%03dS%07dV%07dC%08X", r.writer, r.sequence,
                r.version, sum);
  std::string record(text);
  for (size_t i = record.size(); i < kSoakRecordLen; ++i) {
    // Filler byte i is nibble i % 8 of the checksum, lowest first: with sum 0x1A2B3C4D, byte 29
    // (29 % 8 = 5) takes nibble 5, '2'.
    record.push_back(kHexDigits[(sum >> (4 * (i % 8))) & 15]);
  }
  record.resize(kSoakRecordLen);
  return record;
}

bool ReadSoakRecord(const std::string& bytes, SoakRecord* record) {
  SoakRecord r;
  unsigned sum = 0;
  // The rebuilt record must equal the input byte for byte, so a wrong checksum, wrong filler or
  // loosely scanned digits all fail the read.
  if (bytes.size() != kSoakRecordLen ||
      std::sscanf(bytes.c_str(), "W%3dS%7dV%7dC%8X", &r.writer, &r.sequence, &r.version,
                  &sum) != 4 ||
      r.writer < 0 || r.sequence < 0 || r.version < 0 || bytes != MakeSoakRecord(r)) {
    return false;
  }
  *record = r;
  return true;
}

}  // namespace q9dos
