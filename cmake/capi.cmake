# The C API (include/q9dos/q9dos.h): libq9dos.so, q9dos.dll with its import
# library. The record library is linked in; only the q9dos_* functions leave
# it (hidden visibility; on Linux --exclude-libs for the static libraries'
# own symbols and capi/exports.map for the C++ library's templates), so a program or an interpreter that loads it sees
# nothing of the C++ inside (tests/checks/library_exports.cmake checks it).
file(GLOB Q9_CAPI_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/capi/*.cc)
add_library(q9api SHARED ${Q9_CAPI_SOURCES})
target_link_libraries(q9api PRIVATE q9layout q9runx)
target_compile_definitions(q9api PRIVATE Q9DOS_BUILDING_API
                                         Q9_API_VERSION="${PROJECT_VERSION}")
set_target_properties(q9api PROPERTIES OUTPUT_NAME q9dos
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
if(WIN32)
  set_target_properties(q9api PROPERTIES PREFIX "")
else()
  set_target_properties(q9api PROPERTIES
      VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR})
  target_link_options(q9api PRIVATE -Wl,--exclude-libs,ALL
      -Wl,--version-script=${PROJECT_SOURCE_DIR}/capi/exports.map)
  set_property(TARGET q9api APPEND PROPERTY LINK_DEPENDS
      ${PROJECT_SOURCE_DIR}/capi/exports.map)
endif()
# Files are opened through the driver beside the library.
if(TARGET q9dosx)
  add_dependencies(q9api q9dosx)
endif()


# q9apibench (bench/capi): the batch read against q9dos export and a plain
# walk, in the optimised native build.
if(Q9_BENCH AND NOT CMAKE_CROSSCOMPILING AND CMAKE_BUILD_TYPE STREQUAL "Release")
  add_executable(q9apibench ${PROJECT_SOURCE_DIR}/bench/capi/capi_bench_main.cc)
  target_link_libraries(q9apibench PRIVATE q9api)
  target_compile_definitions(q9apibench PRIVATE Q9_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  add_dependencies(q9apibench q9dos)
endif()
