# libFuzzer targets (fuzz/NAME_fuzzer.cc), built by the fuzz preset (clang,
# Q9_FUZZ) from the very library targets the products are built from: the
# driver's layers, the host runtime with its test file services, the record
# library, q9dos's commands and the SQLite module. Each target adds the
# check of tests/ that its corpus replay runs too.
option(Q9_FUZZ "Build the libFuzzer targets (clang, the fuzz preset)" OFF)
if(NOT Q9_FUZZ)
  return()
endif()

add_library(q9fuzz_support STATIC ${PROJECT_SOURCE_DIR}/tests/support/decl_fixture.cc
                                  ${PROJECT_SOURCE_DIR}/tests/support/buffer_counts.cc)
target_link_libraries(q9fuzz_support PUBLIC q9dos_core q9records q9runtest)
target_compile_definitions(q9fuzz_support PUBLIC
    Q9_SOURCE_DIR="${PROJECT_SOURCE_DIR}" Q9_BINARY_DIR="${CMAKE_BINARY_DIR}/bin")

# q9_fuzz_target(NAME CHECK_SOURCES... [LIBRARIES libs...])
function(q9_fuzz_target name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "LIBRARIES")
  list(TRANSFORM arg_UNPARSED_ARGUMENTS PREPEND ${PROJECT_SOURCE_DIR}/)
  add_executable(${name}_fuzzer ${PROJECT_SOURCE_DIR}/fuzz/${name}_fuzzer.cc
                 ${arg_UNPARSED_ARGUMENTS})
  target_link_libraries(${name}_fuzzer PRIVATE q9fuzz_support ${arg_LIBRARIES})
  target_link_options(${name}_fuzzer PRIVATE -fsanitize=fuzzer)
  add_dependencies(${name}_fuzzer q9dosx)
endfunction()

q9_fuzz_target(dos_calls tests/reliability/model.cc tests/reliability/harness.cc
               tests/reliability/corpus.cc tests/reliability/byte_scenario.cc
               tests/reliability/crash_checks.cc tests/reliability/file_history.cc)
q9_fuzz_target(field_table tests/reliability/field_table_check.cc)
q9_fuzz_target(texts tests/reliability/texts_check.cc)
q9_fuzz_target(layout tests/q9dos/layout_check.cc LIBRARIES q9cli_core)
q9_fuzz_target(import_rows tests/q9dos/layout_check.cc LIBRARIES q9cli_core)
q9_fuzz_target(guess tests/q9dos/guess_check.cc LIBRARIES q9cli_core)
q9_fuzz_target(field_check tests/q9dos/guess_check.cc LIBRARIES q9cli_core)
q9_fuzz_target(dosfile_arguments tests/sqlite/arguments_check.cc LIBRARIES q9sql_core)
q9_fuzz_target(capi tests/capi/capi_check.cc LIBRARIES q9api)
