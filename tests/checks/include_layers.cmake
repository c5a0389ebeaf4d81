# No source file includes a folder above its own. The table below lists the
# folders from the bottom up, each in a stack with a level:
#   - the public headers (`public`: include/, reached as "q9dos/...") stand
#     below everything: any file may include them, and they include only
#     each other, since they are installed without the rest of the tree;
#   - a file may include its own folder's headers and those of `shared`;
#   - headers of a lower level of the same stack (the driver reaches the
#     host runtime only through host/);
#   - headers of any folder of a stack that its stack stands on
#     (Q9_STACKS_BELOW): the programs above the driver (the record library,
#     the SQLite module, q9dos) use the host runtime, never the driver's own
#     folders, and each only the programs below it, so that the SQLite
#     module cannot include q9dos;
#   - host programs (`hosts`: tests, benchmarks, fuzz targets) may include
#     any other folder.
# A file's folder is the longest entry that its path starts with; a source
# file in a folder missing from the table fails the check, so that a new
# folder takes its place here.
# Run by CTest: cmake -P include_layers.cmake [-DEXTRA_INCLUDE=path:header],
# where EXTRA_INCLUDE adds one include to one file, for trying the check.

cmake_minimum_required(VERSION 3.25)
set(CHECK_NAME "include direction check")
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/check_tools.cmake)

set(Q9_LAYERS
  # folder            stack     level
  include             public    0
  host                shared    0
  driver/base         driver    1
  driver/bufio        driver    2
  driver/fcb          driver    3
  driver/recops       driver    4
  driver/fileops      driver    4
  driver/props        driver    4
  driver/frame        driver    5
  runtime/platform    runtime   1
  runtime/files       runtime   2
  runtime/records     runtime   2
  runtime/services    runtime   3
  runtime/testing     runtime   3
  runtime/api         runtime   4
  layout/base         programs  1
  layout/text         programs  2
  layout/codec        programs  3
  layout/session      programs  4
  layout/guess        programs  4
  sqlite              programs  5
  capi                programs  5
  tools/q9dos         programs  6
  bench               hosts     9
  fuzz                hosts     9
  tests               hosts     9
  cmake               hosts     9
)
# Stacks whose every folder a stack may include: stack, then those below it.
set(Q9_STACKS_BELOW
  "programs runtime"
)

get_filename_component(root ${CMAKE_CURRENT_LIST_DIR}/../.. ABSOLUTE)

set(folders "")
list(LENGTH Q9_LAYERS count)
math(EXPR last "${count} - 1")
foreach(i RANGE 0 ${last} 3)
  math(EXPR j "${i} + 1")
  math(EXPR k "${i} + 2")
  list(GET Q9_LAYERS ${i} folder)
  list(GET Q9_LAYERS ${j} stack_${folder})
  list(GET Q9_LAYERS ${k} level_${folder})
  list(APPEND folders ${folder})
endforeach()
foreach(entry ${Q9_STACKS_BELOW})
  string(REPLACE " " ";" entry "${entry}")
  list(POP_FRONT entry stack)
  set(below_${stack} ${entry})
endforeach()

# The table's folder that holds `path` (relative to the root), or "".
function(folder_of output path)
  set(best "")
  string(LENGTH "${best}" best_length)
  foreach(folder ${folders})
    string(LENGTH "${folder}/" length)
    string(SUBSTRING "${path}" 0 ${length} head)
    if(head STREQUAL "${folder}/" AND length GREATER best_length)
      set(best ${folder})
      set(best_length ${length})
    endif()
  endforeach()
  set(${output} "${best}" PARENT_SCOPE)
endfunction()

function(may_include output from to)
  set(allowed OFF)
  if(stack_${from} STREQUAL "public")
    if(stack_${to} STREQUAL "public")
      set(allowed ON)
    endif()
  elseif(from STREQUAL to OR stack_${to} STREQUAL "shared"
     OR stack_${to} STREQUAL "public" OR stack_${from} STREQUAL "hosts")
    set(allowed ON)
  elseif(stack_${from} STREQUAL stack_${to}
         AND level_${to} LESS level_${from})
    set(allowed ON)
  else()
    set(below "${below_${stack_${from}}}")
    set(stack_to "${stack_${to}}")
    if(stack_to IN_LIST below)
      set(allowed ON)
    endif()
  endif()
  set(${output} ${allowed} PARENT_SCOPE)
endfunction()

file(GLOB top_entries LIST_DIRECTORIES true RELATIVE ${root} ${root}/*)
set(sources "")
foreach(entry ${top_entries})
  if(entry MATCHES "^(build|\\.)" OR NOT IS_DIRECTORY ${root}/${entry})
    continue()
  endif()
  file(GLOB_RECURSE found RELATIVE ${root} ${root}/${entry}/*.h ${root}/${entry}/*.hpp
       ${root}/${entry}/*.cc)
  list(APPEND sources ${found})
endforeach()

if(DEFINED EXTRA_INCLUDE)
  string(REPLACE ":" ";" extra "${EXTRA_INCLUDE}")
  list(GET extra 0 extra_file)
  list(GET extra 1 extra_header)
endif()

set(violations "")
foreach(source ${sources})
  folder_of(from ${source})
  if(from STREQUAL "")
    fail("${source} is in a folder that the table does not list")
  endif()
  file(STRINGS ${root}/${source} lines REGEX "^#include \"")
  if(DEFINED extra_file AND source STREQUAL extra_file)
    list(APPEND lines "#include \"${extra_header}\"")
  endif()
  foreach(line ${lines})
    if(NOT line MATCHES "^#include \"([^\"]+)\"")
      continue()
    endif()
    set(header ${CMAKE_MATCH_1})
    if(header MATCHES "^q9dos/")
      set(header include/${header})
    endif()
    folder_of(to ${header})
    if(to STREQUAL "")
      continue()  # a header beside the file, or a system one
    endif()
    may_include(allowed ${from} ${to})
    if(NOT allowed)
      string(APPEND violations
             "\n  ${source} (${from}, ${stack_${from}} ${level_${from}}) includes "
             "${header} (${to}, ${stack_${to}} ${level_${to}})")
    endif()
  endforeach()
endforeach()

if(violations)
  fail("includes that run upward or across stacks:${violations}")
endif()
list(LENGTH sources checked)
message(STATUS "${CHECK_NAME}: ${checked} files, every include runs downward")
