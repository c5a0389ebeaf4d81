// q9sqlbench: queries through the dosfile module against the same queries
// on a native SQLite table that holds the same rows, in one process.
//
//   q9sqlbench [RECORDS]      (default 1,000,000; scripts/bench --sql runs it)
//
// The data file is examples/customers.dat (150-byte records) repeated to
// RECORDS records, each with its own ID, in a folder of its own under
// $Q9_BENCH_DIR, $TMPDIR or /tmp (removed at the end). The native table
// gets the same rows, with the same rowids, by INSERT ... SELECT from the
// virtual table. Four workloads, each timed in CPU time (user and system)
// and wall time, best of three runs:
//   sum     SELECT dos_sum(BALANCE) FROM t (the exact sum)
//   scan    SELECT * FROM t, every column of every row read
//   lookup  SELECT * FROM t WHERE rowid = ? for 100,000 record positions of
//           a seeded generator, every column read
//   insert  INSERT of 100,000 rows (every column bound) in one transaction,
//           the COMMIT included (the file's commit, fdatasync, with it)
// The dosfile table runs in the default open mode 0x42 (shared, no buffer
// window: a scan reads blocks of records, a commit writes runs of them)
// and in buffered modes (0x20 with a 64 KiB window to read, 0x12 to write).
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "runtime/api/driver_library.h"
#include "sqlite/dos_module.h"
#include "sqlite/exact_sums.h"

namespace q9dos {

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kLength = 150;
constexpr int kLookups = 100000;
constexpr int kInserts = 100000;

struct Times {
  double cpu = 1e300, wall = 1e300;  // seconds, best run
};

double CpuSeconds() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

double WallSeconds() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

void Check(int rc, sqlite3* db, const std::string& what) {
  if (rc == SQLITE_OK || rc == SQLITE_DONE || rc == SQLITE_ROW) return;
  fprintf(stderr, "q9sqlbench: %s: %s\n", what.c_str(), sqlite3_errmsg(db));
  exit(1);
}

void Exec(sqlite3* db, const std::string& sql) {
  Check(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), db, sql);
}

// Runs `work` (prepare excluded by the caller) three times; `reset` runs
// before each untimed.
Times Measure(
    const std::function<void()>& work, const std::function<void()>& reset = [] {}) {
  Times best;
  for (int run = 0; run < 3; ++run) {
    reset();
    const double cpu = CpuSeconds(), wall = WallSeconds();
    work();
    best.cpu = std::min(best.cpu, CpuSeconds() - cpu);
    best.wall = std::min(best.wall, WallSeconds() - wall);
  }
  return best;
}

std::string SumOf(sqlite3* db, const std::string& table) {
  sqlite3_stmt* s;
  Check(sqlite3_prepare_v2(db, ("SELECT dos_sum(BALANCE) FROM " + table).c_str(), -1, &s,
                           nullptr),
        db, "sum");
  Check(sqlite3_step(s), db, "sum");
  std::string text = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
  sqlite3_finalize(s);
  return text;
}

// Steps through every row of `s`, reading each column.
void ReadAll(sqlite3* db, sqlite3_stmt* s, const std::string& what) {
  int rc;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW)
    for (int c = 0; c < sqlite3_column_count(s); ++c) sqlite3_column_type(s, c);
  Check(rc, db, what);
  sqlite3_reset(s);
}

Times Scan(sqlite3* db, const std::string& table) {
  sqlite3_stmt* s;
  Check(sqlite3_prepare_v2(db, ("SELECT * FROM " + table).c_str(), -1, &s, nullptr), db,
        "scan");
  const Times t = Measure([&] { ReadAll(db, s, "scan"); });
  sqlite3_finalize(s);
  return t;
}

Times Lookups(sqlite3* db, const std::string& table, const std::vector<int64_t>& rowids) {
  sqlite3_stmt* s;
  Check(sqlite3_prepare_v2(db, ("SELECT * FROM " + table + " WHERE rowid = ?").c_str(),
                           -1, &s, nullptr),
        db, "lookup");
  const Times t = Measure([&] {
    for (int64_t rowid : rowids) {
      sqlite3_bind_int64(s, 1, rowid);
      if (sqlite3_step(s) != SQLITE_ROW) Check(SQLITE_ERROR, db, "lookup found no row");
      for (int c = 0; c < sqlite3_column_count(s); ++c) sqlite3_column_type(s, c);
      sqlite3_reset(s);
    }
  });
  sqlite3_finalize(s);
  return t;
}

// Inserts kInserts copies of the rows of `source` (cycled) into `table`.
Times Inserts(sqlite3* db, const std::string& table, const std::string& source,
              const std::function<void()>& reset) {
  std::vector<std::vector<std::string>> rows;
  sqlite3_stmt* s;
  Check(sqlite3_prepare_v2(db, ("SELECT * FROM " + source + " LIMIT 1000").c_str(), -1,
                           &s, nullptr),
        db, "rows");
  std::vector<std::string> names;
  std::vector<int> types;
  for (int c = 0; c < sqlite3_column_count(s); ++c)
    names.push_back(sqlite3_column_name(s, c));
  while (sqlite3_step(s) == SQLITE_ROW) {
    std::vector<std::string> row;
    for (int c = 0; c < sqlite3_column_count(s); ++c) {
      const unsigned char* text = sqlite3_column_text(s, c);
      row.push_back(text != nullptr ? reinterpret_cast<const char*>(text) : "");
      if (rows.empty()) types.push_back(sqlite3_column_type(s, c));
    }
    rows.push_back(row);
  }
  sqlite3_finalize(s);
  std::string sql = "INSERT INTO " + table + "(", values;
  for (size_t c = 0; c < names.size(); ++c) {
    if (names[c] == "KEY") continue;  // lies over ID
    sql += (values.empty() ? "" : ", ") + names[c];
    values += values.empty() ? "?" : ", ?";
  }
  sql += ") VALUES (" + values + ")";
  Check(sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr), db, sql);
  const Times t = Measure(
      [&] {
        Exec(db, "BEGIN");
        for (int n = 0; n < kInserts; ++n) {
          const std::vector<std::string>& row =
              rows[static_cast<size_t>(n) % rows.size()];
          int slot = 1;
          for (size_t c = 0; c < names.size(); ++c) {
            if (names[c] == "KEY") continue;
            if (types[c] == SQLITE_INTEGER)
              sqlite3_bind_int64(s, slot++, std::strtoll(row[c].c_str(), nullptr, 10));
            else if (types[c] == SQLITE_FLOAT)
              sqlite3_bind_double(s, slot++, std::strtod(row[c].c_str(), nullptr));
            else
              sqlite3_bind_text(s, slot++, row[c].c_str(), -1, SQLITE_STATIC);
          }
          Check(sqlite3_step(s), db, "insert");
          sqlite3_reset(s);
        }
        Exec(db, "COMMIT");
      },
      reset);
  sqlite3_finalize(s);
  return t;
}

void Row(const char* workload, const char* variant, Times t, Times native, double per) {
  printf("| %s | %s | %.1f | %.1f | %.2f |\n", workload, variant, t.cpu / per * 1e9,
         t.wall / per * 1e9, t.cpu / native.cpu);
}

}  // namespace

constexpr char kUsage[] =
    "usage: q9sqlbench [RECORDS]   (records in the data file; default 1000000)\n";

int Main(int argc, char** argv) {
  uint64_t records = 1000000;
  if (argc > 1) {
    const std::string arg = argv[1];
    if (arg == "-h" || arg == "--help") {
      fputs(kUsage, stdout);
      return 0;
    }
    char* end = nullptr;
    records = std::strtoull(arg.c_str(), &end, 10);
    // Every workload's time is divided by a count of rows.
    if (argc > 2 || arg.empty() || *end != '\0' || arg[0] == '-' || records == 0) {
      fprintf(stderr, "q9sqlbench: \"%s\" is no number of records above 0\n%s",
              arg.c_str(), kUsage);
      return 2;
    }
  }
  const char* base = getenv("Q9_BENCH_DIR");
  if (base == nullptr) base = getenv("TMPDIR");
  const fs::path folder = fs::path(base != nullptr ? base : "/tmp") /
                          ("q9sqlbench-" + std::to_string(getpid()));
  fs::create_directories(folder);
  fs::current_path(folder);
  fs::copy_file(fs::path(Q9_SOURCE_DIR) / "examples/customers.layout",
                "customers.layout");
  {
    std::ifstream in(fs::path(Q9_SOURCE_DIR) / "examples/customers.dat",
                     std::ios::binary);
    const std::string example(std::istreambuf_iterator<char>(in), {});
    const uint64_t count = example.size() / kLength;
    std::string bytes;
    bytes.reserve(records * kLength);
    for (uint64_t i = 0; i < records; ++i) {
      std::string record = example.substr((i % count) * kLength, kLength);
      const uint32_t id = static_cast<uint32_t>(100001 + i);
      for (int b = 0; b < 4; ++b) record[b] = static_cast<char>(id >> (8 * b));
      bytes += record;
    }
    std::ofstream("customers.dat", std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  DriverLibrary driver;
  std::string why;
  if (DriverLibrary::Load(std::string(Q9_BINARY_DIR) + "/libq9dosx.so", &driver, &why) !=
      0) {
    fprintf(stderr, "q9sqlbench: %s\n", why.c_str());
    return 1;
  }
  DosModuleContext context;
  context.dos = driver.Entry();
  sqlite3* db;
  sqlite3_open(":memory:", &db);
  Check(RegisterDosFileModule(db, &context, nullptr), db, "module");
  Check(RegisterExactSums(db), db, "sums");
  // Tables in different open modes may not have the file open at once
  // (0x20 and 0x12 deny others the writing that 0x42 asks for), so each
  // exists only for its own runs.
  Exec(db,
       "CREATE VIRTUAL TABLE buffered USING dosfile('customers.dat', 'customers.layout', "
       "mode=0x20, options='/FILEBUFFERS=128')");
  Exec(db,
       "CREATE VIRTUAL TABLE lookups USING dosfile('customers.dat', 'customers.layout', "
       "mode=0x20)");
  // The native table: the same columns, rows and rowids.
  Exec(db, "CREATE TABLE native AS SELECT * FROM buffered WHERE 0");
  Exec(db,
       "INSERT INTO native(rowid, "
       "ID, NAME_FIRST, NAME_LAST, ADDRESS_STREET, ADDRESS_CITY, ADDRESS_ZIP, "
       "ADDRESS_COUNTRY, PHONE, SINCE, BALANCE, CREDIT_LIMIT, ORDERS, DISCOUNT, "
       "MONTHLY_1, "
       "MONTHLY_2, MONTHLY_3, MONTHLY_4, MONTHLY_5, MONTHLY_6, MONTHLY_7, MONTHLY_8, "
       "MONTHLY_9, MONTHLY_10, MONTHLY_11, MONTHLY_12, STATUS, BRANCH, KEY) "
       "SELECT rowid, * FROM buffered");
  std::mt19937_64 random(20261212);
  std::vector<int64_t> rowids;
  for (int i = 0; i < kLookups; ++i)
    rowids.push_back(static_cast<int64_t>(random() % records) * kLength + 1);
  auto sum = [&](const std::string& table) { return Measure([&] { SumOf(db, table); }); };

  const std::string native_sum = SumOf(db, "native"),
                    buffered_sum = SumOf(db, "buffered");
  const Times sum_native = sum("native");
  const Times sum_buffered = sum("buffered");
  const Times scan_native = Scan(db, "native");
  const Times scan_buffered = Scan(db, "buffered");
  const Times lookup_native = Lookups(db, "native", rowids);
  const Times lookup_buffered = Lookups(db, "lookups", rowids);
  Exec(db, "DROP TABLE buffered; DROP TABLE lookups");
  Exec(db,
       "CREATE VIRTUAL TABLE shared USING dosfile('customers.dat', 'customers.layout')");
  const std::string shared_sum = SumOf(db, "shared");
  const Times sum_shared = sum("shared");
  const Times scan_shared = Scan(db, "shared");
  const Times lookup_shared = Lookups(db, "shared", rowids);
  Exec(db, "DROP TABLE shared");

  // Inserts go to a small file, made anew before each run.
  auto fresh = [&] {
    std::ifstream in("customers.dat", std::ios::binary);
    std::vector<char> first(1000 * kLength);
    in.read(first.data(), static_cast<std::streamsize>(first.size()));
    std::ofstream("writable.dat", std::ios::binary | std::ios::trunc)
        .write(first.data(), static_cast<std::streamsize>(first.size()));
  };
  fresh();
  Exec(db, "CREATE TABLE native_new AS SELECT * FROM native WHERE 0");
  const Times insert_native =
      Inserts(db, "native_new", "native", [&] { Exec(db, "DELETE FROM native_new"); });
  Exec(db,
       "CREATE VIRTUAL TABLE new_rows USING dosfile('writable.dat', 'customers.layout')");
  const Times insert_shared = Inserts(db, "new_rows", "native", fresh);
  Exec(db, "DROP TABLE new_rows");
  Exec(db,
       "CREATE VIRTUAL TABLE new_rows USING dosfile('writable.dat', "
       "'customers.layout', mode=0x12, options='/FILEBUFFERS=128')");
  const Times insert_buffered = Inserts(db, "new_rows", "native", fresh);
  Exec(db, "DROP TABLE new_rows");

  printf("%llu records of %u bytes; dos_sum(BALANCE): native %s, dosfile %s and %s\n\n",
         static_cast<unsigned long long>(records), kLength, native_sum.c_str(),
         shared_sum.c_str(), buffered_sum.c_str());
  printf(
      "| workload | table | ns/row (CPU) | ns/row (wall) | x native (CPU) |\n"
      "|---|---|---|---|---|\n");
  Row("sum", "native", sum_native, sum_native, static_cast<double>(records));
  Row("sum", "dosfile 0x42", sum_shared, sum_native, static_cast<double>(records));
  Row("sum", "dosfile 0x20 /FILEBUFFERS=128", sum_buffered, sum_native,
      static_cast<double>(records));
  Row("scan", "native", scan_native, scan_native, static_cast<double>(records));
  Row("scan", "dosfile 0x42", scan_shared, scan_native, static_cast<double>(records));
  Row("scan", "dosfile 0x20 /FILEBUFFERS=128", scan_buffered, scan_native,
      static_cast<double>(records));
  Row("lookup", "native", lookup_native, lookup_native, kLookups);
  Row("lookup", "dosfile 0x42", lookup_shared, lookup_native, kLookups);
  Row("lookup", "dosfile 0x20", lookup_buffered, lookup_native, kLookups);
  Row("insert", "native", insert_native, insert_native, kInserts);
  Row("insert", "dosfile 0x42", insert_shared, insert_native, kInserts);
  Row("insert", "dosfile 0x12 /FILEBUFFERS=128", insert_buffered, insert_native,
      kInserts);
  sqlite3_close(db);
  fs::current_path("/");
  fs::remove_all(folder);
  return 0;
}

}  // namespace q9dos

int main(int argc, char** argv) { return q9dos::Main(argc, argv); }
