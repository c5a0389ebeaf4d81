# q9dos, the command-line host. Built only when the target is the build
# machine itself (native and release presets): libcsv exists here for the
# build machine alone, and CLI11 and nlohmann-json are used header-only.
if(NOT CMAKE_CROSSCOMPILING)
  find_library(Q9_CSV_LIBRARY csv REQUIRED)
  find_path(Q9_CSV_INCLUDE csv.h REQUIRED)
  file(GLOB Q9_CLI_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/cli/*.cc)
  list(FILTER Q9_CLI_SOURCES EXCLUDE REGEX ".*/cli/main\\.cc$")
  # Everything but main, so that the tests can link the codecs directly.
  add_library(q9cli_core STATIC ${Q9_CLI_SOURCES})
  target_include_directories(q9cli_core PUBLIC ${Q9_CSV_INCLUDE})
  target_link_libraries(q9cli_core PUBLIC q9runx ${Q9_CSV_LIBRARY})
  add_executable(q9dos ${PROJECT_SOURCE_DIR}/cli/main.cc)
  target_link_libraries(q9dos PRIVATE q9cli_core)
  if(TARGET q9dosx)
    add_dependencies(q9dos q9dosx)
  endif()
endif()
