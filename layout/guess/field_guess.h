// Fields of a record without a layout, guessed from per-column statistics
// over a sample of records: packed decimals (digit nibbles and a sign
// nibble in the last byte), unpacked decimals (ASCII digits), blank-padded,
// zero-terminated and length-prefixed text, little-endian integers (their
// high bytes vary least), reals with plausible exponents, and raw bytes
// where nothing fits. Fields that the caller pins are kept as they are.
// The column statistics are in record_sample.h, the candidates of each
// type in text_field_guess.h and number_field_guess.h.
#ifndef Q9_LAYOUT_GUESS_FIELD_GUESS_H_
#define Q9_LAYOUT_GUESS_FIELD_GUESS_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace q9dos {

struct GuessedField {
  std::string name;  // F1, TEXT1, AMOUNT1, ...; a pinned field's own
  std::string type;  // as a layout writes it: "packed-decimal(9)"
  uint32_t offset = 0;
  uint32_t size = 0;      // of one element
  uint32_t elements = 1;  // more: an array of that many
  double confidence = 0;  // 0..1
  std::string note;       // what the bytes cannot tell
  bool pinned = false;
};

// `records` holds `count` records of `length` bytes. The result covers
// every byte of the record, in offset order.
std::vector<GuessedField> GuessFields(const uint8_t* records, size_t count,
                                      uint32_t length,
                                      const std::vector<GuessedField>& pinned);

}  // namespace q9dos

#endif  // Q9_LAYOUT_GUESS_FIELD_GUESS_H_
