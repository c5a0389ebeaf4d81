# Helpers of the checks in tests/checks, which CTest runs with cmake -P.
# A check sets CHECK_NAME before including this file.

function(fail message)
  message(FATAL_ERROR "${CHECK_NAME}: ${message}")
endfunction()

# Runs the command in ARGN; its standard output goes to `output`, and a
# command that fails fails the check.
function(run_tool output)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out
                  ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    fail("'${ARGN}' failed (${rc}): ${err}")
  endif()
  set(${output} "${out}" PARENT_SCOPE)
endfunction()
