# SQL over DOS files (sqlite/): the SQLite extension (dosfile.so, or
# dosfile.dll on Windows), and the module's code for `q9dos sql`. Built on
# the record library alone, against the build machine's SQLite for the
# native and release presets, and for Windows against SQLite compiled here
# from the amalgamation of Debian's sqlite3 source package (made by
# `scripts/setup win32` or `win64`), with a sqlite3.exe shell to load the
# extension into. Where there is neither (i386), q9dos builds without its
# sql command.
set(Q9_HAVE_SQL OFF)
if(TARGET q9layout AND CMAKE_CROSSCOMPILING AND WIN32)
  include(${PROJECT_SOURCE_DIR}/cmake/sqlite_mingw.cmake)
elseif(TARGET q9layout AND NOT CMAKE_CROSSCOMPILING)
  find_package(SQLite3 QUIET)
endif()
if(SQLite3_FOUND)
  set(Q9_HAVE_SQL ON)
  file(GLOB Q9_SQL_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/sqlite/*.cc)
  list(FILTER Q9_SQL_SOURCES EXCLUDE REGEX ".*/sqlite/extension_entry\\.cc$")
  # The module's code builds twice: for the extension, calling SQLite
  # through the routine table that the loading SQLite hands over; for
  # q9dos and the tests, calling the SQLite they link (SQLITE_CORE).
  add_library(q9sql_ext STATIC ${Q9_SQL_SOURCES})
  target_include_directories(q9sql_ext SYSTEM PUBLIC ${SQLite3_INCLUDE_DIRS})
  target_link_libraries(q9sql_ext PUBLIC q9layout)
  set_target_properties(q9sql_ext PROPERTIES
      CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)

  add_library(q9sql_core STATIC ${Q9_SQL_SOURCES})
  target_compile_definitions(q9sql_core PUBLIC SQLITE_CORE)
  target_link_libraries(q9sql_core PUBLIC q9layout SQLite::SQLite3)

  # dosfile.so or dosfile.dll: SQLite derives the entry point
  # sqlite3_dosfile_init from the name. It exports that alone and needs
  # only the host runtime.
  add_library(dosfile MODULE ${PROJECT_SOURCE_DIR}/sqlite/extension_entry.cc)
  target_link_libraries(dosfile PRIVATE q9sql_ext)
  set_target_properties(dosfile PROPERTIES PREFIX ""
      CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  if(WIN32)
    # A MODULE takes no toolchain linker flags: the compiler's runtime is
    # linked in here, as into every other DLL (cmake/win32.cmake).
    target_link_options(dosfile PRIVATE -static)
  else()
    target_link_options(dosfile PRIVATE -Wl,--as-needed -Wl,--exclude-libs,ALL)
  endif()
  if(TARGET q9dosx)
    add_dependencies(dosfile q9dosx)
  endif()
endif()

# q9sqlbench (bench/sql): the dosfile module against native SQLite tables,
# in the optimised build that also builds q9bench.
if(Q9_HAVE_SQL AND Q9_BENCH AND CMAKE_BUILD_TYPE STREQUAL "Release")
  add_executable(q9sqlbench ${PROJECT_SOURCE_DIR}/bench/sql/sql_bench.cc)
  target_link_libraries(q9sqlbench PRIVATE q9sql_core)
  target_compile_definitions(q9sqlbench PRIVATE
      Q9_SOURCE_DIR="${PROJECT_SOURCE_DIR}" Q9_BINARY_DIR="${CMAKE_BINARY_DIR}/bin")
  add_dependencies(q9sqlbench q9dosx)
endif()
