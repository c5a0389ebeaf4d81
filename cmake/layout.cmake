# The record library (layout/): layouts, typed fields, the driver library a
# program loads and the files it declares to it, in rooms: base/ (the one
# failure, hex and JSON text), text/ (decimals, dates, code pages), codec/
# (fields, rows and layouts), session/ (opening files through the driver,
# blocks) and guess/ (a layout from a file's bytes, and the check). Every program above the
# driver reaches records through it: q9dos, the SQLite module, the tests,
# fuzz targets and benchmarks.

# nlohmann-json (JSON lines) and CLI11 (q9dos) are header-only: the build
# machine's Debian packages serve every target.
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
endif()

file(GLOB Q9_LAYOUT_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/layout/*/*.cc)
add_library(q9layout STATIC ${Q9_LAYOUT_SOURCES})
target_include_directories(q9layout SYSTEM PUBLIC ${Q9_HEADER_ONLY})
target_link_libraries(q9layout PUBLIC q9runx q9records)
