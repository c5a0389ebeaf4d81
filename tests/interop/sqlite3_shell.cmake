# The sqlite3 shell built for Windows loads the extension by `.load` and
# queries examples/customers.dat: dosfile.dll must find the driver beside
# itself, and a driver that cannot be loaded must be named in the shell's
# error. Run by CTest under wine:
#   cmake -DSHELL=sqlite3.exe -DEMULATOR=wine -DBIN=... -DSOURCE=... -DWORK=...
#         -P sqlite3_shell.cmake

set(CHECK_NAME "sqlite3 shell")
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/check_tools.cmake)

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(COPY ${SOURCE}/examples/customers.dat ${SOURCE}/examples/customers.layout
     DESTINATION ${WORK})

# Runs the shell on an in-memory database with the extension loaded and
# `sql` after it; its output, without the carriage returns of Windows'
# text mode, goes to `out`, and its status and standard error to `rc`, `err`.
function(run_shell out rc err sql)
  execute_process(COMMAND ${EMULATOR} ${SHELL} -bail :memory: ".load ${BIN}/dosfile" "${sql}"
                  WORKING_DIRECTORY ${WORK} RESULT_VARIABLE status
                  OUTPUT_VARIABLE output ERROR_VARIABLE error)
  string(REPLACE "\r" "" output "${output}")
  string(REPLACE "\r" "" error "${error}")
  set(${out} "${output}" PARENT_SCOPE)
  set(${rc} "${status}" PARENT_SCOPE)
  set(${err} "${error}" PARENT_SCOPE)
endfunction()

message(STATUS "sqlite3 shell: count(*) and sums over customers.dat")
run_shell(out rc err
  "CREATE VIRTUAL TABLE c USING dosfile('customers.dat', 'customers.layout'); \
SELECT count(*), dos_sum(BALANCE), sum(ID), max(NAME_LAST) FROM c;")
if(NOT rc EQUAL 0)
  fail("the query failed (${rc}): ${err}")
endif()
set(expected "2500|30464890.7|253126250|Young\n")
if(NOT out STREQUAL expected)
  fail("printed '${out}', expected '${expected}'")
endif()

message(STATUS "sqlite3 shell: a driver that cannot be loaded")
set(ENV{Q9_DRIVER} ${WORK}/missing.dll)
run_shell(out rc err "SELECT 1;")
unset(ENV{Q9_DRIVER})
if(rc EQUAL 0 OR NOT err MATCHES "dosfile: [^\n]*missing\\.dll")
  fail("loading through a missing driver gave status ${rc} and '${err}'")
endif()
message(STATUS "sqlite3 shell: dosfile.dll loads the driver beside it")
