# q9dos, the command-line host: q9dos on the build machine, q9dos.exe beside
# Q9DOSX.dll on Windows. The i386 preset, which is there for the 32-bit
# layouts, skips it. CLI11 is header-only (cmake/layout.cmake makes it
# reachable for MinGW, with nlohmann-json). CSV goes through
# libcsv: Debian's library on Linux; for Windows, which has no build of it,
# its Debian source package (unpacked by `scripts/setup win32`) is compiled
# into the program.
if(CMAKE_CROSSCOMPILING AND NOT WIN32)
  return()
endif()
set(Q9_VERSION_TEXT "${PROJECT_VERSION}")

if(CMAKE_CROSSCOMPILING AND WIN32)
  file(GLOB Q9_LIBCSV_SOURCE ${PROJECT_SOURCE_DIR}/.cache/sources/libcsv-*/libcsv.c)
  if(NOT Q9_LIBCSV_SOURCE)
    message(FATAL_ERROR "libcsv's source is missing: run scripts/setup ${Q9_WINE_ARCH}")
  endif()
  list(GET Q9_LIBCSV_SOURCE 0 Q9_LIBCSV_SOURCE)
  get_filename_component(Q9_CSV_INCLUDE ${Q9_LIBCSV_SOURCE} DIRECTORY)
  add_library(q9csv STATIC ${Q9_LIBCSV_SOURCE})
  target_compile_options(q9csv PRIVATE -w)
  target_include_directories(q9csv SYSTEM PUBLIC ${Q9_CSV_INCLUDE})
  set(Q9_CSV_LIBRARY q9csv)
else()
  find_library(Q9_CSV_LIBRARY csv REQUIRED)
  find_path(Q9_CSV_INCLUDE csv.h REQUIRED)
endif()

file(GLOB Q9_CLI_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tools/q9dos/*.cc)
list(FILTER Q9_CLI_SOURCES EXCLUDE REGEX
     ".*/tools/q9dos/(main|sql_command|export_sqlite)\\.cc$")
# Everything but main and what needs SQLite, so that the tests can link the
# commands and their text formats directly.
add_library(q9cli_core STATIC ${Q9_CLI_SOURCES})
target_include_directories(q9cli_core SYSTEM PUBLIC ${Q9_CSV_INCLUDE} ${Q9_HEADER_ONLY})
target_link_libraries(q9cli_core PUBLIC q9layout ${Q9_CSV_LIBRARY})
target_compile_definitions(q9cli_core PUBLIC Q9_VERSION="${Q9_VERSION_TEXT}")
add_executable(q9dos ${PROJECT_SOURCE_DIR}/tools/q9dos/main.cc)
target_link_libraries(q9dos PRIVATE q9cli_core)
if(TARGET q9dosx)
  add_dependencies(q9dos q9dosx)
endif()

# `q9dos sql` where the SQLite module is built (cmake/sqlite.cmake).
if(TARGET q9sql_core)
  target_sources(q9dos PRIVATE ${PROJECT_SOURCE_DIR}/tools/q9dos/sql_command.cc
                               ${PROJECT_SOURCE_DIR}/tools/q9dos/export_sqlite.cc)
  target_link_libraries(q9dos PRIVATE q9sql_core)
  target_compile_definitions(q9dos PRIVATE Q9_HAVE_SQL)

  # The sqlite3 shell, Python, GnuCOBOL and Free Pascal against the release
  # build's extension and q9dos (an extension built with the sanitizers
  # cannot load into programs built without them). The tools are the build
  # machine's, so a cross build (Windows: tests/interop/sqlite3_shell.cmake)
  # has its own test.
  if(Q9_TESTS AND Q9_RUN_TESTS AND CMAKE_BUILD_TYPE STREQUAL "Release"
     AND NOT CMAKE_CROSSCOMPILING)
    add_test(NAME interop
             COMMAND bash ${PROJECT_SOURCE_DIR}/tests/interop/run_interop.sh
                     ${CMAKE_BINARY_DIR}/bin ${PROJECT_SOURCE_DIR})
    set_tests_properties(interop PROPERTIES TIMEOUT 600)
  endif()
endif()
