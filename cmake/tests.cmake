# One test program per folder under tests/ (tests/bufio -> bufio_tests), made
# of every *.cc in it (its *_test.cc files and their helpers) and the helpers
# in tests/support, whose main (tests/support/test_main.cc) runs the tests
# or, in a child process started by a test, that child's role. A folder's
# programs are run under the target's emulator when cross-compiling.
file(GLOB Q9_TEST_SUPPORT CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/support/*.cc)
add_library(q9test_support STATIC ${Q9_TEST_SUPPORT} ${PROJECT_SOURCE_DIR}/cmake/empty.cc)
target_link_libraries(q9test_support PUBLIC q9runx q9records q9runtest GTest::gtest)
if(Q9_HAVE_DRIVER)
  target_link_libraries(q9test_support PUBLIC q9dos_core)
endif()
target_compile_definitions(q9test_support PUBLIC
    Q9_SOURCE_DIR="${PROJECT_SOURCE_DIR}" Q9_BINARY_DIR="${CMAKE_BINARY_DIR}/bin")

# Each Windows preset runs its programs in a wine prefix of its own, in its
# build tree, so that its wine server is its own too (scripts/test starts it).
if(WIN32)
  set(Q9_WINE_ENVIRONMENT WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix
                          WINEARCH=${Q9_WINE_ARCH} WINEDEBUG=-all)
endif()

# The longest a test program may run before CTest stops it as hung: three
# times or more its slowest run on any preset, measured on the 2-core CI
# machine with the whole list running two at a time (bufio and reliability
# about 120 s on i386 under qemu, q9dos about 340 s and sqlite about 115 s
# on win32 under wine, every other program under 60 s).
function(q9_test_timeout group out)
  set(slow bufio=600 reliability=600 q9dos=1200 sqlite=600)
  set(timeout 300)
  foreach(entry ${slow})
    string(REPLACE "=" ";" entry ${entry})
    list(GET entry 0 name)
    if(name STREQUAL group)
      list(GET entry 1 timeout)
    endif()
  endforeach()
  set(${out} ${timeout} PARENT_SCOPE)
endfunction()

file(GLOB Q9_TEST_DIRS LIST_DIRECTORIES true ${PROJECT_SOURCE_DIR}/tests/*)
foreach(dir ${Q9_TEST_DIRS})
  get_filename_component(group ${dir} NAME)
  if(NOT IS_DIRECTORY ${dir} OR group STREQUAL "support" OR group STREQUAL "data")
    continue()
  endif()
  # tests/q9dos runs q9dos, which the i386 preset does not build.
  if(group STREQUAL "q9dos" AND NOT TARGET q9dos)
    continue()
  endif()
  # tests/sqlite needs SQLite for the target (cmake/sqlite.cmake).
  if(group STREQUAL "sqlite" AND NOT TARGET q9sql_core)
    continue()
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*_test.cc)
  if(NOT sources)
    continue()
  endif()
  # Helpers of the folder's tests (any other *.cc) go into the same program.
  file(GLOB helpers CONFIGURE_DEPENDS ${dir}/*.cc)
  add_executable(${group}_tests ${helpers})
  target_link_libraries(${group}_tests PRIVATE q9test_support)
  if(group STREQUAL "q9dos")
    # q9cli_core for the codecs; util for forkpty, which runs q9dos on a
    # pseudo-terminal (POSIX only).
    target_link_libraries(q9dos_tests PRIVATE q9cli_core)
    if(NOT WIN32)
      target_link_libraries(q9dos_tests PRIVATE util)
    endif()
    add_dependencies(q9dos_tests q9dos)
  endif()
  if(group STREQUAL "layout")
    target_link_libraries(layout_tests PRIVATE q9layout q9guessgen)
  endif()
  if(group STREQUAL "journal")
    target_link_libraries(journal_tests PRIVATE q9layout)
    add_dependencies(journal_tests q9dosx)
  endif()
  if(group STREQUAL "capi")
    target_link_libraries(capi_tests PRIVATE q9api q9layout)
  endif()
  if(group STREQUAL "sqlite")
    target_link_libraries(sqlite_tests PRIVATE q9sql_core)
    add_dependencies(sqlite_tests q9dosx dosfile)
  endif()
  if(Q9_RUN_TESTS)
    # Each program runs in a folder of its own, so that files a test leaves
    # behind (trace logs with relative names among them) stay in the build
    # tree.
    set(workdir ${CMAKE_BINARY_DIR}/testwork/${group})
    file(MAKE_DIRECTORY ${workdir})
    add_test(NAME ${group} COMMAND ${group}_tests WORKING_DIRECTORY ${workdir})
    q9_test_timeout(${group} timeout)
    set_tests_properties(${group} PROPERTIES TIMEOUT ${timeout})
    if(WIN32)
      # On Windows the driver's trace settings come from the one system
      # profile, which tests set for their own cases (ScopedProfile): two
      # programs running at once would see each other's settings.
      set_tests_properties(${group} PROPERTIES RESOURCE_LOCK windows_profile
                           ENVIRONMENT "${Q9_WINE_ENVIRONMENT}")
    endif()
  endif()
endforeach()

# The C API from a program compiled as C (tests/capi/c_api_check.c), run
# like the test programs.
if(TARGET q9api AND Q9_RUN_TESTS)
  add_executable(capi_c_check ${PROJECT_SOURCE_DIR}/tests/capi/c_api_check.c)
  target_link_libraries(capi_c_check PRIVATE q9api)
  target_compile_definitions(capi_c_check PRIVATE Q9_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  add_test(NAME capi_c COMMAND capi_c_check)
  if(WIN32)
    set_tests_properties(capi_c PROPERTIES ENVIRONMENT "${Q9_WINE_ENVIRONMENT}")
  endif()
endif()

# The Python package (python/q9dos) against this build's C library, with
# Debian's python3 and its NumPy and pandas (scripts/setup); the tests
# compare with the q9dos built beside the library. A sanitizer build's
# library loads into python only with the sanitizer's runtime (and the C++
# runtime, whose exceptions it intercepts) preloaded; Python's own
# allocations at exit are no leaks of ours.
if(TARGET q9api AND TARGET q9dos AND Q9_RUN_TESTS AND NOT CMAKE_CROSSCOMPILING)
  find_program(Q9_PYTHON3 python3 HINTS /usr/bin)
  set(python_environment Q9DOS_LIBRARY=$<TARGET_FILE:q9api>
                         PYTHONPATH=${PROJECT_SOURCE_DIR}/python
                         PYTHONDONTWRITEBYTECODE=1)
  if(CMAKE_CXX_FLAGS MATCHES "-fsanitize=[^ ]*address")
    set(python_preload "")
    foreach(runtime libasan.so libstdc++.so)
      execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${runtime}
                      OUTPUT_VARIABLE runtime_path OUTPUT_STRIP_TRAILING_WHITESPACE)
      list(APPEND python_preload ${runtime_path})
    endforeach()
    list(JOIN python_preload " " python_preload)
    list(APPEND python_environment "LD_PRELOAD=${python_preload}"
                "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1")
  endif()
  add_test(NAME python
           COMMAND ${Q9_PYTHON3} -m unittest discover
                   -s ${PROJECT_SOURCE_DIR}/python/tests -t ${PROJECT_SOURCE_DIR}/python/tests)
  set_tests_properties(python PROPERTIES ENVIRONMENT "${python_environment}"
                       TIMEOUT 300)
endif()

# On Windows, the sqlite3 shell built here loads dosfile.dll, which loads
# the driver beside itself (tests/interop/sqlite3_shell.cmake).
if(WIN32 AND Q9_RUN_TESTS AND TARGET sqlite3_shell AND TARGET dosfile)
  add_test(NAME sqlite3_shell
           COMMAND ${CMAKE_COMMAND} -DSHELL=$<TARGET_FILE:sqlite3_shell>
                   -DEMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}
                   -DBIN=${CMAKE_BINARY_DIR}/bin -DSOURCE=${PROJECT_SOURCE_DIR}
                   -DWORK=${CMAKE_BINARY_DIR}/testwork/sqlite3_shell
                   -P ${PROJECT_SOURCE_DIR}/tests/interop/sqlite3_shell.cmake)
  set_tests_properties(sqlite3_shell PROPERTIES TIMEOUT 300 RESOURCE_LOCK windows_profile
                       ENVIRONMENT "${Q9_WINE_ENVIRONMENT}")
endif()

# Stand-in driver libraries that the loader's tests load, one per fault of
# the registration record (tests/api/fake_driver): fake_driver_NAME.so or
# .dll beside the test programs.
if(TARGET api_tests)
  foreach(variant fits=kNone empty_name=kEmptyName
                  unterminated_name=kUnterminatedName wrong_entry=kWrongEntry
                  other_width=kOtherWidth fcb_layout=kFcbLayout
                  no_lists=kNoLists)
    string(REPLACE "=" ";" variant ${variant})
    list(GET variant 0 name)
    list(GET variant 1 fault)
    add_library(fake_driver_${name} SHARED
                ${PROJECT_SOURCE_DIR}/tests/api/fake_driver/fake_driver.cc)
    target_compile_definitions(fake_driver_${name} PRIVATE Q9_FAKE_FAULT=${fault})
    set_target_properties(fake_driver_${name} PROPERTIES PREFIX "")
    add_dependencies(api_tests fake_driver_${name})
  endforeach()
endif()

# Checks that run on the build machine whatever the target (export tables).
file(GLOB Q9_HOST_CHECKS CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/checks/*.cmake)
foreach(check ${Q9_HOST_CHECKS})
  get_filename_component(name ${check} NAME_WE)
  add_test(NAME check_${name}
           COMMAND ${CMAKE_COMMAND} -DBIN=${CMAKE_BINARY_DIR}/bin
                   -DWIN32_TARGET=${WIN32} -DOBJDUMP=${CMAKE_OBJDUMP}
                   -P ${check})
endforeach()

# The include direction check must catch an upward include: one added to
# bufio (the window) naming recops above it, one of the SQLite module
# naming q9dos, and one of a public header naming host/, each fail the check.
function(q9_include_trial name file header)
  add_test(NAME check_include_layers_${name}
           COMMAND ${CMAKE_COMMAND} -DEXTRA_INCLUDE=${file}:${header}
                   -P ${PROJECT_SOURCE_DIR}/tests/checks/include_layers.cmake)
  set_tests_properties(check_include_layers_${name} PROPERTIES
      PASS_REGULAR_EXPRESSION "${file} [^\n]* includes ${header}")
endfunction()
q9_include_trial(catches_upward driver/bufio/buffered_file.cc driver/recops/reading.h)
q9_include_trial(catches_module_on_tool sqlite/dos_table.cc tools/q9dos/csv_text.h)
# A public header reaches nothing outside include/, which is installed alone.
q9_include_trial(catches_public_on_internal include/q9dos/records.hpp host/shared_offsets.h)

# The library export check must catch a test hook that leaves the runtime,
# even one that the allow-lists name.
add_test(NAME check_library_exports_catches_test_hook
         COMMAND ${CMAKE_COMMAND} -DBIN=${CMAKE_BINARY_DIR}/bin
                 -DWIN32_TARGET=${WIN32} -DOBJDUMP=${CMAKE_OBJDUMP}
                 -DEXTRA_EXPORT=q9dos::FailAllocation
                 -P ${PROJECT_SOURCE_DIR}/tests/checks/library_exports.cmake)
# CMake wraps the message at blanks, wherever the library's path ends.
set_tests_properties(check_library_exports_catches_test_hook PROPERTIES
    PASS_REGULAR_EXPRESSION "test[ \n]+hooks,[^:]*hooks:[ \n]*q9dos::FailAllocation")

# q9soak, the long mixed run of scripts/soak: built with the tests, never run
# by CTest. It has no *_test.cc, so the loop above makes no program of
# tests/soak.
if(Q9_HAVE_DRIVER)
  file(GLOB Q9_SOAK_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/soak/*.cc)
  add_executable(q9soak ${Q9_SOAK_SOURCES})
  target_link_libraries(q9soak PRIVATE q9test_support)
  if(WIN32)
    target_link_libraries(q9soak PRIVATE psapi)
  endif()
  # Its record format and final accounting are tested with the reliability
  # tests.
  if(TARGET reliability_tests)
    target_sources(reliability_tests PRIVATE
        ${PROJECT_SOURCE_DIR}/tests/soak/soak_record.cc
        ${PROJECT_SOURCE_DIR}/tests/soak/file_accounting.cc)
  endif()
endif()

# Programs that reach the SQLite module as their users do: an ODBC data
# source (unixODBC, the SQLite ODBC driver, pyodbc) and pandas, through
# Debian's python3, for which Debian's python3-* packages are made; a test
# whose packages are missing reports itself skipped. A module built with
# the sanitizers loads into those programs with the sanitizers' runtime
# preloaded (their own leaks are not the module's).
if(TARGET dosfile AND Q9_RUN_TESTS AND NOT CMAKE_CROSSCOMPILING)
  set(Q9_CLIENT_ENVIRONMENT "")
  if(CMAKE_CXX_FLAGS MATCHES "-fsanitize=[^ ]*address")
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libasan.so
                    OUTPUT_VARIABLE asan_runtime OUTPUT_STRIP_TRAILING_WHITESPACE)
    set(Q9_CLIENT_ENVIRONMENT LD_PRELOAD=${asan_runtime} ASAN_OPTIONS=detect_leaks=0)
  endif()
  foreach(client odbc_dsn pandas_example)
    add_test(NAME sqlite_client_${client}
             COMMAND /usr/bin/python3 ${PROJECT_SOURCE_DIR}/tests/sqlite_clients/${client}_test.py
                     $<TARGET_FILE:dosfile> ${PROJECT_SOURCE_DIR})
    set_tests_properties(sqlite_client_${client} PROPERTIES
        SKIP_RETURN_CODE 77 TIMEOUT 300 ENVIRONMENT "${Q9_CLIENT_ENVIRONMENT}")
  endforeach()
endif()
