/* Records of DOS files from C and from any language with a foreign-function
 * interface.
 *
 * A DOS file is a flat run of fixed-length records with no header; a
 * layout file says what the bytes of a record mean. This API parses a
 * layout, opens a file through the DOS driver with it, walks the file
 * forward and backward, reads and writes records at their 1-based byte
 * positions, and reads and writes the fields of a record as text, integers,
 * reals, exact decimals and bytes.
 *
 *   q9dos_layout *layout;
 *   q9dos_file *file;
 *   if (q9dos_layout_load("customers.layout", &layout) != 0 ||
 *       q9dos_open("customers.dat", layout, NULL, &file) != 0) {
 *     fprintf(stderr, "%s\n", q9dos_last_error());
 *     ...
 *   }
 *   while (q9dos_next(file) == 0) {
 *     int64_t id;
 *     q9dos_get_int64(layout, q9dos_record(file), id_column, &id);
 *   }
 *   q9dos_close(file);
 *   q9dos_layout_free(layout);
 *
 * Errors: a function that can fail returns 0 on success and otherwise a host
 * error number (2 file not found, 5 access denied, 13 invalid data, 32 the
 * file is in use, 87 invalid parameter, ...; the numbers q9dos prints), and
 * q9dos_last_error() gives the sentence for the calling thread's last
 * failure, with the number and its meaning. Two results are no errors:
 * Q9DOS_END (-1), a walk has passed the first or last record, and
 * Q9DOS_CHANGED (-2), a q9dos_put_if found the record changed.
 *
 * No C++ type crosses this interface. Handles are opaque; a handle may be
 * used by one thread at a time. Texts are UTF-8 and zero-terminated. Null
 * handles and pointers are refused with 87, never followed. A handle is
 * never handed out twice: the handle of a closed file or a freed layout, a
 * file's handle given as a layout (or the other way round) and any other
 * value the library did not hand out are refused with 6 (invalid handle),
 * never followed; the functions that return no error number then return 0
 * or null, and q9dos_last_error() says why.
 */
#ifndef Q9DOS_Q9DOS_H_
#define Q9DOS_Q9DOS_H_

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#if defined(Q9DOS_BUILDING_API)
#define Q9DOS_API __declspec(dllexport)
#else
#define Q9DOS_API __declspec(dllimport)
#endif
#else
#define Q9DOS_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

#define Q9DOS_VERSION_MAJOR 1
#define Q9DOS_VERSION_MINOR 0

/* A walk passed the end (or, backward, the start) of the file. */
#define Q9DOS_END (-1)
/* q9dos_put_if wrote nothing: the record was no longer as read. */
#define Q9DOS_CHANGED (-2)

/* Seconds a write waits at most, unless q9dos_set_lock_wait says
 * otherwise, for the file's lock that another program holds. */
#define Q9DOS_LOCK_WAIT_SECONDS 30

/* The library's version, "1.0.0". */
Q9DOS_API const char* q9dos_version(void);

/* The sentence of the calling thread's last failure: what was being done,
 * then "error N (meaning)". "" when nothing has failed yet. The text stays
 * valid until the thread's next failing call. */
Q9DOS_API const char* q9dos_last_error(void);
/* The host error number of that failure, 0 when there is none. */
Q9DOS_API int q9dos_last_error_number(void);

/* ---- Layouts --------------------------------------------------------- */

typedef struct q9dos_layout q9dos_layout;

/* Parses a layout from `size` bytes of text, or from a file. */
Q9DOS_API int q9dos_layout_parse(const char* text, size_t size, q9dos_layout** layout);
Q9DOS_API int q9dos_layout_load(const char* path, q9dos_layout** layout);
/* Frees a layout; null, and a handle that is no live layout, are ignored.
 * Files opened with it work on: they keep what they need of it. */
Q9DOS_API void q9dos_layout_free(q9dos_layout* layout);

/* From now on, text of string fields is UTF-8 and their bytes in records
 * those of code page `encoding` ("850", "1252", "latin-1", "utf-8", ...);
 * null keeps bytes as they are (printable ASCII as text, anything else as
 * "hex:..."). */
Q9DOS_API int q9dos_layout_set_encoding(q9dos_layout* layout, const char* encoding);

/* Bytes in one record; 0 for a handle that is no live layout. */
Q9DOS_API uint32_t q9dos_layout_record_size(const q9dos_layout* layout);
/* Columns: one per element of every field that is not a group, in
 * declaration order ("NAME.FIRST", "SCORES[2]"). */
Q9DOS_API size_t q9dos_layout_column_count(const q9dos_layout* layout);

/* How a column's value is best taken in C. */
typedef enum q9dos_kind {
  Q9DOS_KIND_INTEGER = 1, /* byte, short, ushort, long, ulong, date, time */
  Q9DOS_KIND_REAL = 2,    /* 4- and 8-byte reals */
  Q9DOS_KIND_DECIMAL = 3, /* packed and unpacked decimals: digits and scale */
  Q9DOS_KIND_TEXT = 4,    /* string, zstring, lstring */
  Q9DOS_KIND_BYTES = 5    /* bytes(n) and anything else: raw bytes */
} q9dos_kind;

typedef struct q9dos_column_info {
  const char* name;     /* the layout's name; valid while the layout lives */
  const char* sql_name; /* the same as an SQL identifier ("NAME_FIRST") */
  const char* type;     /* as a person reads it: "PACKED DECIMAL(9,2)" */
  uint32_t offset;      /* of the column's bytes within the record */
  uint32_t size;        /* bytes */
  q9dos_kind kind;
  int32_t places;  /* digits after the point of a decimal, else 0 */
  int32_t overlay; /* 1 when its bytes belong to an earlier field */
} q9dos_column_info;

Q9DOS_API int q9dos_layout_column(const q9dos_layout* layout, size_t column,
                                  q9dos_column_info* info);
/* The column of a layout or SQL name, exactly or else ignoring case. */
Q9DOS_API int q9dos_layout_find_column(const q9dos_layout* layout, const char* name,
                                       size_t* column);

/* ---- Fields of a record ---------------------------------------------- */
/* `record` holds q9dos_layout_record_size() bytes: a file's record buffer
 * (q9dos_record) or any buffer of the caller's. A failed set leaves the
 * record as it was. */

/* Clears a record as a new one is cleared: blank strings, zero numbers. */
Q9DOS_API int q9dos_clear_record(const q9dos_layout* layout, uint8_t* record);

/* The column as text, as q9dos export writes it. Writes at most `capacity`
 * bytes including the terminating zero to `text`; `*length` (if not null)
 * gets the text's length. A text that does not fit fails with 122 and
 * `*length` says how long it is. */
Q9DOS_API int q9dos_get_text(const q9dos_layout* layout, const uint8_t* record,
                             size_t column, char* text, size_t capacity, size_t* length);
Q9DOS_API int q9dos_set_text(const q9dos_layout* layout, uint8_t* record, size_t column,
                             const char* text);

/* An integer column, or a decimal without places. A value that does not
 * fit the column (or the type asked for) fails with 13. */
Q9DOS_API int q9dos_get_int64(const q9dos_layout* layout, const uint8_t* record,
                              size_t column, int64_t* value);
Q9DOS_API int q9dos_set_int64(const q9dos_layout* layout, uint8_t* record, size_t column,
                              int64_t value);

/* Any numeric column as a double (a decimal rounded to the nearest). */
Q9DOS_API int q9dos_get_double(const q9dos_layout* layout, const uint8_t* record,
                               size_t column, double* value);
Q9DOS_API int q9dos_set_double(const q9dos_layout* layout, uint8_t* record, size_t column,
                               double value);

/* A decimal exactly: `digits` is an optional '-' and the digits of the
 * value with the point removed ("-12345"), `*scale` the digits after the
 * point (2: -123.45). Setting takes any scale not above the column's
 * places and fails with 13 on digits the column cannot hold. */
Q9DOS_API int q9dos_get_decimal(const q9dos_layout* layout, const uint8_t* record,
                                size_t column, char* digits, size_t capacity,
                                int32_t* scale);
Q9DOS_API int q9dos_set_decimal(const q9dos_layout* layout, uint8_t* record,
                                size_t column, const char* digits, int32_t scale);

/* The column's bytes as they stand in the record. */
Q9DOS_API int q9dos_get_bytes(const q9dos_layout* layout, const uint8_t* record,
                              size_t column, uint8_t* bytes, size_t capacity,
                              size_t* length);

/* ---- Files ----------------------------------------------------------- */

typedef struct q9dos_file q9dos_file;

typedef struct q9dos_open_options {
  /* The open mode: 0x40 read-only and shared with every other program (the
   * default, when 0), 0x42 read-write shared, 0x12 read-write exclusive. */
  uint32_t mode;
  /* The driver library; null: the one beside this library, else the
   * installed one. */
  const char* driver;
  /* The declaration's option text, "/FILEBUFFERS=16"; null for none. */
  const char* declaration_options;
  /* Nonzero: create the file when it does not exist. */
  int32_t create;
} q9dos_open_options;

/* Opens `path` with `layout`; `options` may be null for the defaults. */
Q9DOS_API int q9dos_open(const char* path, const q9dos_layout* layout,
                         const q9dos_open_options* options, q9dos_file** file);
/* Closes the file and frees the handle (also when closing fails, whose
 * error it returns); null is ignored, a handle that is no open file is
 * refused with 6. */
Q9DOS_API int q9dos_close(q9dos_file* file);

/* The file's record buffer: what the last read delivered and what the next
 * write stores. q9dos_layout_record_size() bytes, valid until close; null
 * for a handle that is no open file. */
Q9DOS_API uint8_t* q9dos_record(q9dos_file* file);
/* The 1-based byte position of the record in the buffer (0 before any, and
 * for a handle that is no open file). */
Q9DOS_API uint64_t q9dos_position(const q9dos_file* file);
/* The file's size in bytes and in whole records. */
Q9DOS_API int q9dos_size(q9dos_file* file, uint64_t* bytes, uint64_t* records);

/* Walks: the next (previous) record into the buffer; Q9DOS_END past the
 * last (first). A walk starts at the first (last) record after open and
 * after q9dos_rewind (q9dos_seek_end). */
Q9DOS_API int q9dos_next(q9dos_file* file);
Q9DOS_API int q9dos_previous(q9dos_file* file);
Q9DOS_API int q9dos_rewind(q9dos_file* file);
Q9DOS_API int q9dos_seek_end(q9dos_file* file);

/* The record at 1-based byte `position` into the buffer; the next walk
 * goes on from there. A position beyond the last whole record gives
 * Q9DOS_END; 0 and positions beyond the driver's last, 4294967295, are
 * refused with 87. */
Q9DOS_API int q9dos_get(q9dos_file* file, uint64_t position);

/* ---- Writes ---------------------------------------------------------- */
/* Each write holds the driver's lock on the file while it reads the
 * file's size (and, for the column and compare writes, the record) and
 * writes, as the application's own programs lock a file around a change.
 * When another program holds the lock, it waits up to the file's lock wait
 * (Q9DOS_LOCK_WAIT_SECONDS unless set) and then fails with 32 and a
 * sentence saying the file is busy.
 *
 * Writes go only where a record starts: at position 1 + n * the record
 * size, within the driver's positions, in a file that is a whole number of
 * records. Any other position is refused with 87; a file whose size the
 * layout's record size does not divide (a layout that is not the file's
 * own, or a short last record) with 13 and the sentence that names the
 * short record. A write in a read-only open fails with 5. A failed write
 * changes nothing in the file, and leaves the buffer as the caller filled
 * it. After a write the walk goes on from the record written. In a shared
 * mode with the declaration option QUICKSCAN, reads come from the driver's
 * window and do not see other programs' changes: do not combine it with
 * q9dos_put_columns or q9dos_put_if beside other writers. */

/* Seconds to wait for a lock another program holds; 0 tries once. A
 * negative number is refused with 87. */
Q9DOS_API int q9dos_set_lock_wait(q9dos_file* file, int32_t seconds);

/* Writes the whole buffer over the record at `position`, or adds it when
 * `position` is just past the last record. What another program changed
 * in the record since this one read it is overwritten: see the two
 * functions that follow. */
Q9DOS_API int q9dos_put(q9dos_file* file, uint64_t position);

/* Writes only the columns `columns[0 .. column_count)` of the buffer into
 * the record at `position`: under the lock the record is read afresh and
 * those columns' bytes are set in it, so another program's change of the
 * other columns stays. Afterwards the buffer holds the record as written.
 * With no columns nothing is written and the buffer gets the record. The
 * record must exist (87 otherwise). */
Q9DOS_API int q9dos_put_columns(q9dos_file* file, uint64_t position,
                                const size_t* columns, size_t column_count);

/* Read, change, write without losing another program's change: writes the
 * buffer over the record at `position` only when the record still holds
 * `expected` (q9dos_layout_record_size() bytes, the record as this program
 * read it), compared under the lock. Returns 0 when written; when the
 * record differs, writes nothing, puts the record as it is now into the
 * buffer and returns Q9DOS_CHANGED, and the caller computes its change
 * again from the buffer and tries again:
 *
 *   q9dos_get(file, position);
 *   do {
 *     memcpy(seen, q9dos_record(file), size);
 *     q9dos_get_int64(layout, seen, orders, &n);
 *     q9dos_set_int64(layout, q9dos_record(file), orders, n + 1);
 *   } while ((rc = q9dos_put_if(file, position, seen)) == Q9DOS_CHANGED);
 *
 * The record must exist (87 otherwise). */
Q9DOS_API int q9dos_put_if(q9dos_file* file, uint64_t position, const uint8_t* expected);

/* Appends the buffer after the file's last record; `*position` (if not
 * null) gets where it went. */
Q9DOS_API int q9dos_append(q9dos_file* file, uint64_t* position);

/* Writes `count` whole records (q9dos_layout_record_size() bytes each, one
 * after another in `records`) all or nothing: record i over the record at
 * positions[i], or after the file's last record where positions[i] is 0.
 * The records go through the same guarded path as an import: a journal
 * first, so that a process killed part-way leaves the file as before (the
 * next open puts it back) or as after, and no reader of ours sees part of
 * it. With `expected` (null, or `count` records as this program read them),
 * each record to overwrite must still hold its expected bytes, compared
 * under the lock; else nothing is written and the call returns
 * Q9DOS_CHANGED. `*first_appended` (if not null) gets the position of the
 * first appended record, 0 when none. End a q9dos_begin_read first. */
Q9DOS_API int q9dos_write_records(q9dos_file* file, const uint64_t* positions,
                                  const uint8_t* records, const uint8_t* expected,
                                  size_t count, uint64_t* first_appended);

/* ---- Batch read ------------------------------------------------------ */
/* Up to `max_records` records from the walk's current place forward,
 * decoded into one array per requested column: one call per batch, not
 * one per field. */

typedef struct q9dos_column_batch {
  size_t column;   /* in: the column */
  q9dos_kind kind; /* in: how to deliver it:
                    *   INTEGER  int64_t values[max_records]
                    *   REAL     double values[max_records]
                    *   DECIMAL  int64_t values[max_records], unscaled:
                    *            the value times 10^places
                    *   TEXT     uint64_t offsets[max_records + 1] in
                    *            `values`, UTF-8 in `bytes`: value i is
                    *            bytes[offsets[i] .. offsets[i+1])
                    *   BYTES    as TEXT, the column's raw bytes */
  void* values;
  char* bytes; /* TEXT and BYTES: the caller's buffer */
  size_t bytes_capacity;
  size_t bytes_used; /* out */
  /* Optional (may be null): valid[i] is 1 when record i's value decoded,
   * 0 when it did not (a bad packed nibble, digits in no range; its value
   * is then 0 or empty). Without it, such a value fails the batch with
   * 13, naming the record's position. */
  uint8_t* valid;
} q9dos_column_batch;

/* `*records_read` gets the records decoded: fewer than `max_records` at the
 * end of the file or when a TEXT/BYTES buffer is full (then the batch ends
 * before the record that did not fit, and the next batch starts with it);
 * 0 at the end of the file, with return value Q9DOS_END. A buffer too small
 * for even one record's value fails with 122. The walk goes on after the
 * last record delivered (q9dos_next, q9dos_previous), which the buffer
 * holds.
 * A batch refused for its requests (87: a column out of range, a kind the
 * column cannot give, a null array) touches none of the columns' arrays
 * nor bytes_used. A batch that fails while reading (13 for a value that
 * does not decode, 32, a read error) leaves in the arrays and bytes_used
 * the records decoded before the failure, `*records_read` of them, as a
 * short batch would; the walk stands before the record that failed.
 * In the shared modes without a buffer window (0x40, 0x42) a batch reads
 * many records per driver call, up to the end the file had when the batch
 * started: records another program appends meanwhile come in the next
 * batch, and a batch that reached the end is followed by one that looks
 * again. */
Q9DOS_API int q9dos_read_batch(q9dos_file* file, q9dos_column_batch* columns,
                               size_t column_count, size_t max_records,
                               size_t* records_read);

/* Keeps every change that spans records by our programs (an import, an SQL
 * commit) off the file from q9dos_begin_read to q9dos_end_read or the
 * close, so that a read of many batches sees all of such a change or none
 * of it. A change being applied is waited for up to 30 seconds, then the
 * call fails with 32 (busy). A batch read takes the same for its own call
 * only. The application's own writes, one record each, go on. Beginning
 * twice holds it once. */
Q9DOS_API int q9dos_begin_read(q9dos_file* file);
Q9DOS_API int q9dos_end_read(q9dos_file* file);

#ifdef __cplusplus
}
#endif

#endif /* Q9DOS_Q9DOS_H_ */
