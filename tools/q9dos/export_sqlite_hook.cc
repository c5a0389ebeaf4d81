/*
 * Holds the SQLite exporter that main sets; until then GetSqliteExporter returns null.
 */
#include "tools/q9dos/export_sqlite.h"

namespace q9dos {

namespace {

SqliteExporter g_exporter = nullptr;

}  // namespace

void SetSqliteExporter(SqliteExporter exporter) { g_exporter = exporter; }

SqliteExporter GetSqliteExporter() { return g_exporter; }

}  // namespace q9dos
