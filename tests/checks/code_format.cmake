# Every C and C++ source file of the tree follows .clang-format at the root:
# clang-format would change nothing. Sources under build trees, hidden folders
# and fuzz/corpus are left out.
# Run by CTest: cmake -P code_format.cmake

cmake_minimum_required(VERSION 3.25)
set(CHECK_NAME "code format check")
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/check_tools.cmake)

find_program(CLANG_FORMAT NAMES clang-format clang-format-14)
if(NOT CLANG_FORMAT)
  fail("clang-format is not installed (scripts/setup installs it)")
endif()

get_filename_component(root ${CMAKE_CURRENT_LIST_DIR}/../.. ABSOLUTE)
file(GLOB top_entries LIST_DIRECTORIES true RELATIVE ${root} ${root}/*)
set(sources "")
foreach(entry ${top_entries})
  if(entry MATCHES "^(build|\\.)" OR NOT IS_DIRECTORY ${root}/${entry})
    continue()
  endif()
  file(GLOB_RECURSE found RELATIVE ${root} ${root}/${entry}/*.h ${root}/${entry}/*.hpp
       ${root}/${entry}/*.cc ${root}/${entry}/*.c)
  list(FILTER found EXCLUDE REGEX "^fuzz/corpus/")
  list(APPEND sources ${found})
endforeach()

# In batches, so that no command line grows too long.
set(unformatted "")
set(batch "")
list(LENGTH sources count)
foreach(source ${sources})
  list(APPEND batch ${source})
  list(LENGTH batch size)
  list(FIND sources ${source} index)
  math(EXPR last "${count} - 1")
  if(size EQUAL 100 OR index EQUAL last)
    execute_process(COMMAND ${CLANG_FORMAT} --dry-run --style=file ${batch}
                    WORKING_DIRECTORY ${root} RESULT_VARIABLE rc
                    OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
      fail("'${CLANG_FORMAT}' failed (${rc}): ${err}")
    endif()
    string(REGEX MATCHALL "[^\n:]+:[0-9]+:[0-9]+: (warning|error): code should be clang-formatted"
           found "${err}")
    foreach(line ${found})
      string(REGEX REPLACE ":[0-9]+:[0-9]+: .*" "" file "${line}")
      list(APPEND unformatted ${file})
    endforeach()
    set(batch "")
  endif()
endforeach()

list(REMOVE_DUPLICATES unformatted)
if(unformatted)
  list(LENGTH unformatted n)
  list(JOIN unformatted "\n  " listed)
  fail("${n} files differ from .clang-format (clang-format -i FILE formats one):\n  ${listed}")
endif()
message(STATUS "${CHECK_NAME}: ${count} files, all formatted")
