# q9dos, the command-line host: q9dos on the build machine, q9dos.exe beside
# Q9DOSX.dll on Windows. The i386 preset, which is there for the 32-bit
# layouts, skips it. CLI11 and nlohmann-json are header-only (the
# build machine's Debian packages serve every target). CSV goes through
# libcsv: Debian's library on Linux; for Windows, which has no build of it,
# its Debian source package (unpacked by `scripts/setup win32`) is compiled
# into the program.
if(CMAKE_CROSSCOMPILING AND NOT WIN32)
  return()
endif()
set(Q9_VERSION_TEXT "${PROJECT_VERSION}")

if(CMAKE_CROSSCOMPILING AND WIN32)
  # The Linux headers must not be on a MinGW include path, so the two
  # libraries are reached through a folder of their own in the build tree.
  set(Q9_HEADER_ONLY ${CMAKE_BINARY_DIR}/header_only)
  foreach(header CLI/CLI.hpp nlohmann/json.hpp)
    find_path(dir_${header} ${header} PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
    get_filename_component(folder ${header} DIRECTORY)
    file(MAKE_DIRECTORY ${Q9_HEADER_ONLY})
    if(NOT EXISTS ${Q9_HEADER_ONLY}/${folder})
      file(CREATE_LINK ${dir_${header}}/${folder} ${Q9_HEADER_ONLY}/${folder} SYMBOLIC)
    endif()
  endforeach()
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

file(GLOB Q9_CLI_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/cli/*.cc)
list(FILTER Q9_CLI_SOURCES EXCLUDE REGEX ".*/cli/main\\.cc$")
# Everything but main, so that the tests can link the codecs directly.
add_library(q9cli_core STATIC ${Q9_CLI_SOURCES})
target_include_directories(q9cli_core SYSTEM PUBLIC ${Q9_CSV_INCLUDE} ${Q9_HEADER_ONLY})
target_link_libraries(q9cli_core PUBLIC q9runx ${Q9_CSV_LIBRARY})
target_compile_definitions(q9cli_core PUBLIC Q9_VERSION="${Q9_VERSION_TEXT}")
add_executable(q9dos ${PROJECT_SOURCE_DIR}/cli/main.cc)
target_link_libraries(q9dos PRIVATE q9cli_core)
if(TARGET q9dosx)
  add_dependencies(q9dos q9dosx)
endif()
