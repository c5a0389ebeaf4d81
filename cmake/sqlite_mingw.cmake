# SQLite for the Windows presets, which have no SQLite of their own: the
# amalgamation that `scripts/setup win32` (or win64) makes from Debian's
# sqlite3 source package, compiled into a static library, and the sqlite3
# shell on it (sqlite3.exe, a test tool: the packages leave it out). Sets
# what find_package(SQLite3) sets: SQLite3_FOUND, SQLite3_INCLUDE_DIRS and
# the target SQLite::SQLite3.
file(GLOB Q9_SQLITE_AMALGAMATION
     ${PROJECT_SOURCE_DIR}/.cache/sources/sqlite3-amalgamation-*/sqlite3.c)
if(NOT Q9_SQLITE_AMALGAMATION)
  message(FATAL_ERROR "SQLite's amalgamation is missing: run scripts/setup ${Q9_WINE_ARCH}")
endif()
list(GET Q9_SQLITE_AMALGAMATION 0 Q9_SQLITE_AMALGAMATION)
get_filename_component(SQLite3_INCLUDE_DIRS ${Q9_SQLITE_AMALGAMATION} DIRECTORY)

add_library(q9sqlite3 STATIC ${Q9_SQLITE_AMALGAMATION})
target_compile_options(q9sqlite3 PRIVATE -w)
# A few of the options of Debian's own build, so that SQL behaves as with
# the build machine's SQLite.
target_compile_definitions(q9sqlite3 PRIVATE
    SQLITE_THREADSAFE=1 SQLITE_ENABLE_MATH_FUNCTIONS SQLITE_ENABLE_COLUMN_METADATA
    SQLITE_ENABLE_DBSTAT_VTAB SQLITE_USE_URI=1 SQLITE_LIKE_DOESNT_MATCH_BLOBS)
target_include_directories(q9sqlite3 SYSTEM PUBLIC ${SQLite3_INCLUDE_DIRS})
add_library(SQLite::SQLite3 ALIAS q9sqlite3)
set(SQLite3_FOUND ON)

add_executable(sqlite3_shell ${SQLite3_INCLUDE_DIRS}/shell.c)
target_compile_options(sqlite3_shell PRIVATE -w)
target_link_libraries(sqlite3_shell PRIVATE q9sqlite3)
set_target_properties(sqlite3_shell PROPERTIES OUTPUT_NAME sqlite3)
