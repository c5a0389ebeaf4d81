/* Reads a customer file through the installed C library: the first three
 * records' ID (an integer), BALANCE (an exact decimal) and NAME (text), then
 * the number of records and the exact sum of BALANCE.
 *   customers FILE LAYOUT */
#include <inttypes.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <q9dos/q9dos.h>

/* Prints the step and the library's last error, and returns 1 as main's exit status. */
static int fail(const char* what) {
  fprintf(stderr, "customers: %s: %s\n", what, q9dos_last_error());
  return 1;
}

/* Unscaled digits ("-12345", scale 2) as "-123.45". */
static void print_decimal(const char* digits, int32_t scale) {
  const char* sign = digits[0] == '-' ? "-" : "";
  /* body skips a leading '-', so the sign and the digits are printed separately. */
  const char* body = digits + (digits[0] == '-');
  size_t length = strlen(body);
  size_t places = (size_t)scale;
  printf("%s", sign);
  if (places == 0) {
    printf("%s", body);
  } else if (places >= length) {
    printf("0.");
    for (; places > length; --places) putchar('0');
    printf("%s", body);
  } else {
    /* The first length-places digits form the whole part, and the rest follow the point. */
    printf("%.*s.%s", (int)(length - places), body, body + length - places);
  }
}

int main(int argc, char** argv) {
  q9dos_layout* layout;
  q9dos_file* file;
  size_t id, balance, first, last;
  q9dos_column_info info;
  int64_t total = 0;
  uint64_t records = 0;
  int status;

  if (argc != 3) {
    fprintf(stderr, "usage: customers FILE LAYOUT\n");
    return 2;
  }
  if (q9dos_layout_load(argv[2], &layout) != 0) return fail(argv[2]);
  /* All four columns must exist, and BALANCE's info is read once, because info.places later checks
     each record's scale and formats the total. */
  if (q9dos_layout_find_column(layout, "ID", &id) != 0 ||
      q9dos_layout_find_column(layout, "BALANCE", &balance) != 0 ||
      q9dos_layout_find_column(layout, "NAME.FIRST", &first) != 0 ||
      q9dos_layout_find_column(layout, "NAME.LAST", &last) != 0 ||
      q9dos_layout_column(layout, balance, &info) != 0)
    return fail("columns");
  if (q9dos_open(argv[1], layout, NULL, &file) != 0) return fail(argv[1]);

  printf("library %s\n", q9dos_version());
  while ((status = q9dos_next(file)) == 0) {
    const uint8_t* record = q9dos_record(file);
    char digits[40], first_name[64], last_name[64];
    int32_t scale;
    int64_t number;
    if (q9dos_get_decimal(layout, record, balance, digits, sizeof digits, &scale) != 0)
      return fail("BALANCE");
    /* The total adds unscaled integers, which is exact only while every record has the same scale. */
    if (scale != info.places) {
      fprintf(stderr, "customers: BALANCE has scale %d, not %d\n", (int)scale,
              (int)info.places);
      return 1;
    }
    /* Every record's unscaled BALANCE is added, including records that are not printed. */
    total += strtoll(digits, NULL, 10);
    /* Counts every record but prints only the first three, since the post-increment lets records
       0, 1 and 2 through. */
    if (records++ >= 3) continue;
    if (q9dos_get_int64(layout, record, id, &number) != 0) return fail("ID");
    if (q9dos_get_text(layout, record, first, first_name, sizeof first_name, NULL) != 0 ||
        q9dos_get_text(layout, record, last, last_name, sizeof last_name, NULL) != 0)
      return fail("NAME");
    printf("%" PRId64 " ", number);
    print_decimal(digits, scale);
    printf(" %s %s\n", first_name, last_name);
  }
  /* The loop stops on any nonzero status; only Q9DOS_END counts as a normal end. */
  if (status != Q9DOS_END) return fail("reading");
  if (q9dos_close(file) != 0) return fail("closing");
  q9dos_layout_free(layout);

  {
    char digits[32];
    /* The summed unscaled total is formatted with the column's own places, just as each record
       was. */
    snprintf(digits, sizeof digits, "%" PRId64, total);
    printf("records %" PRIu64 " BALANCE ", records);
    print_decimal(digits, info.places);
    printf("\n");
  }
  return 0;
}
