/*
 * Builds and checks fixed-length text records for the stress tests. MakeRecord writes a writer
 * number, a sequence and a checksum of both. It pads them with hex filler drawn from that checksum
 * and ends with a newline. TallyRecords cuts a file into record_len pieces and accepts a piece
 * only if rebuilding it from its parsed numbers gives the same bytes. The counter record is built
 * the same way, with filler seeded by its value, so CounterValue rejects any changed byte.
 */
#include "tests/reliability/stress_records.h"

#include <cstdio>
#include <vector>

namespace q9dos {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// FNV-1a over the four bytes of writer, low byte first, then those of sequence, so the filler
// depends on both numbers.
uint32_t Checksum(int writer, int sequence) {
  uint32_t h = 2166136261u;
  for (int v : {writer, sequence}) {
    for (int i = 0; i < 4; ++i) {
      h = (h ^ static_cast<uint8_t>(v >> (8 * i))) * 16777619u;
    }
  }
  return h;
}

// `text`, then filler drawn from `seed` up to the last byte, then a newline.
std::string Padded(const char* text, uint32_t seed, uint32_t record_len) {
  std::string record(text);
  record.resize(record_len - 1, ' ');
  // Starts one past the text so a space separates text and filler; nibble i%8 of the seed repeats
  // every 8 bytes; the last byte is left for the newline.
  for (size_t i = std::char_traits<char>::length(text) + 1; i + 1 < record_len; ++i) {
    record[i] = kHexDigits[(seed >> (4 * (i % 8))) & 15];
  }
  record.push_back('\n');
  return record;
}

}  // namespace

std::string MakeRecord(int writer, int sequence, uint32_t record_len) {
  // Writers and sequences stay within their widths here; the buffer is
  // sized for any int all the same.
  char text[64];
  const uint32_t sum = Checksum(writer, sequence);
  std::snprintf(text, sizeof text, "W%02d S%06d C%08X", writer, sequence, sum);
  return Padded(text, sum, record_len);
}

std::string RecordTally::Summary() const {
  return std::to_string(intact) + " intact, " + std::to_string(lost) + " lost, " +
         std::to_string(torn) + " torn, " + std::to_string(duplicated) + " duplicated, " +
         std::to_string(out_of_order) + " out of order";
}

bool RecordTally::Clean(int expected) const {
  return intact == expected && lost == 0 && torn == 0 && duplicated == 0 &&
         out_of_order == 0;
}

RecordTally TallyRecords(const std::string& bytes, uint32_t record_len, int writers,
                         int each) {
  RecordTally tally;
  std::vector<std::vector<bool>> seen(writers, std::vector<bool>(each));
  std::vector<int> latest(writers, -1);
  // A short final piece cannot equal a rebuilt record, so it counts as torn.
  for (size_t at = 0; at < bytes.size(); at += record_len) {
    const std::string piece = bytes.substr(at, record_len);
    int w = -1, s = -1;
    unsigned sum = 0;
    const bool whole = std::sscanf(piece.c_str(), "W%d S%d C%X", &w, &s, &sum) == 3 &&
                       w >= 0 && w < writers && s >= 0 && s < each &&
                       piece == MakeRecord(w, s, record_len);
    if (!whole) {
      ++tally.torn;
    } else if (seen[w][s]) {
      ++tally.duplicated;
    } else {
      seen[w][s] = true;
      ++tally.intact;
      // Writer 0's records 0, 2, 1 give one out of order; latest stays 2, so a later 3 is still in
      // order.
      if (s < latest[w]) {
        ++tally.out_of_order;
      } else {
        latest[w] = s;
      }
    }
  }
  // Torn and duplicated pieces never raise intact, so every record not seen whole counts as lost.
  tally.lost = writers * each - tally.intact;
  return tally;
}

std::string CounterRecord(int value, uint32_t record_len) {
  char text[32];
  std::snprintf(text, sizeof text, "COUNTER %010d", value);
  return Padded(text, static_cast<uint32_t>(value), record_len);
}

int CounterValue(const std::string& record) {
  int value = -1;
  if (std::sscanf(record.c_str(), "COUNTER %d", &value) != 1 || value < 0 ||
      record != CounterRecord(value, static_cast<uint32_t>(record.size()))) {
    return -1;
  }
  return value;
}

}  // namespace q9dos
