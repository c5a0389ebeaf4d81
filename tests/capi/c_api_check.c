/* The C API from a program compiled as C: reads examples/customers.dat with
 * its layout, walks it both ways and checks typed fields of known records.
 * Prints each failed check and exits 1 when any failed. */
#include <stdio.h>
#include <string.h>

#include "q9dos/q9dos.h"

/* Counts failed checks across the whole run; main returns 1 when it is nonzero. */
static int failures = 0;

/* A failed check does not stop the program: it prints the condition text, the source location and
   the library's last error, then counts the failure so later checks still run. The do-while
   wrapper makes the macro one statement, so it is safe inside an unbraced if or else. */
#define CHECK(condition)                                                                \
  do {                                                                                  \
    if (!(condition)) {                                                                 \
      fprintf(stderr, "%s:%d: check failed: %s (last error: %s)\n", __FILE__, __LINE__, \
              #condition, q9dos_last_error());                                          \
      ++failures;                                                                       \
    }                                                                                   \
  } while (0)

/* When the name is not found, the failure is counted and column 0 is returned, so the calls that
   follow still run against a real column. */
static size_t column_of(const q9dos_layout* layout, const char* name) {
  size_t column = 0;
  CHECK(q9dos_layout_find_column(layout, name, &column) == 0);
  return column;
}

/* The record's ID, last name and balance against the expected ones. */
static void check_customer(const q9dos_layout* layout, const uint8_t* record, int64_t id,
                           const char* last_name, const char* balance_digits) {
  int64_t value = 0;
  char text[64];
  size_t length = 0;
  int32_t scale = -1;
  CHECK(q9dos_get_int64(layout, record, column_of(layout, "ID"), &value) == 0);
  CHECK(value == id);
  CHECK(q9dos_get_text(layout, record, column_of(layout, "NAME.LAST"), text, sizeof text,
                       &length) == 0);
  /* Both tests are needed: strcmp needs the text to end in a zero byte, and the length must equal
     the name's length without that byte. */
  CHECK(strcmp(text, last_name) == 0 && length == strlen(last_name));
  /* A decimal comes back as its digits without a point, plus a scale: "524562" with scale 2 is
     5245.62, which is the same value that get_double gives at the next check. */
  CHECK(q9dos_get_decimal(layout, record, column_of(layout, "BALANCE"), text, sizeof text,
                          &scale) == 0);
  CHECK(strcmp(text, balance_digits) == 0 && scale == 2);
}

int main(void) {
  q9dos_layout* layout = NULL;
  q9dos_file* file = NULL;
  q9dos_column_info info;
  uint64_t records = 0;
  uint64_t count = 0;
  double balance = 0;

  CHECK(strcmp(q9dos_version(), "1.0.0") == 0);
  /* Every later check needs both handles, so a failure here ends the run at once with 1. */
  if (q9dos_layout_load(Q9_SOURCE_DIR "/examples/customers.layout", &layout) != 0 ||
      q9dos_open(Q9_SOURCE_DIR "/examples/customers.dat", layout, NULL, &file) != 0) {
    fprintf(stderr, "cannot open the example: %s\n", q9dos_last_error());
    return 1;
  }
  CHECK(q9dos_layout_record_size(layout) == 150);
  CHECK(q9dos_layout_column(layout, column_of(layout, "BALANCE"), &info) == 0);
  CHECK(info.kind == Q9DOS_KIND_DECIMAL && info.places == 2 && info.size == 6);
  CHECK(strcmp(info.type, "PACKED DECIMAL(11,2)") == 0);
  CHECK(q9dos_size(file, NULL, &records) == 0 && records == 2500);

  CHECK(q9dos_next(file) == 0);
  CHECK(q9dos_position(file) == 1);
  check_customer(layout, q9dos_record(file), 100001, "Dubois", "524562");
  CHECK(q9dos_get_double(layout, q9dos_record(file), column_of(layout, "BALANCE"),
                         &balance) == 0);
  CHECK(balance == 5245.62);
  /* The first record was already read, so count starts at 1. The loop stops at the first nonzero
     result from q9dos_next, and the check after it requires the error number to be 0 then. */
  for (count = 1; q9dos_next(file) == 0; ++count) {
  }
  CHECK(count == 2500);
  CHECK(q9dos_last_error_number() == 0);

  CHECK(q9dos_seek_end(file) == 0);
  CHECK(q9dos_previous(file) == 0);
  /* seek_end followed by previous lands on the last record, 2500, whose position is 2499 * 150 + 1
     = 374851. */
  CHECK(q9dos_position(file) == 2499 * 150 + 1);
  check_customer(layout, q9dos_record(file), 102500, "Schmidt", "363327");
  CHECK(q9dos_previous(file) == 0);
  check_customer(layout, q9dos_record(file), 102499, "Fischer", "-41224");

  /* Position 151 is record 2. Position 2500 * 150 + 1 would be record 2501, one past the end, so
     that get returns Q9DOS_END. */
  CHECK(q9dos_get(file, 150 + 1) == 0);
  check_customer(layout, q9dos_record(file), 100002, "Andersen", "2007888");
  CHECK(q9dos_get(file, 2500 * 150 + 1) == Q9DOS_END);
  /* A NULL handle is refused with 87, and the same number is then readable from
     q9dos_last_error_number. */
  CHECK(q9dos_next(NULL) == 87 && q9dos_last_error_number() == 87);

  CHECK(q9dos_close(file) == 0);
  q9dos_layout_free(layout);
  if (failures == 0) printf("C API checks passed\n");
  return failures == 0 ? 0 : 1;
}
