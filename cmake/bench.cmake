# Benchmarks (bench/): Google Benchmark programs that drive the loaded driver
# library against baselines on real files. Built only for the machine we run
# on, in an optimised build (the release preset turns Q9_BENCH on).
option(Q9_BENCH "Build the benchmarks (optimised native builds only)" OFF)
if(Q9_BENCH AND NOT CMAKE_CROSSCOMPILING AND CMAKE_BUILD_TYPE STREQUAL "Release"
   AND TARGET q9dosx)
  find_package(benchmark REQUIRED)
  file(GLOB Q9_BENCH_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/bench/*.cc)
  add_executable(q9bench ${Q9_BENCH_SOURCES})
  target_link_libraries(q9bench PRIVATE q9layout q9runx q9runtest benchmark::benchmark)
  target_compile_definitions(q9bench PRIVATE
      Q9_BINARY_DIR="${CMAKE_BINARY_DIR}/bin" Q9_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  # The driver is loaded at run time, as a host loads it.
  add_dependencies(q9bench q9dosx)
endif()

# The random layouts that measure `q9dos guess` (bench/guess/): a library
# that q9guessbench and a layout test on a fixed seed share.
file(GLOB Q9_GUESS_BENCH_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/bench/guess/*.cc)
list(FILTER Q9_GUESS_BENCH_SOURCES EXCLUDE REGEX ".*/guess_bench_main\\.cc$")
add_library(q9guessgen STATIC ${Q9_GUESS_BENCH_SOURCES})
target_link_libraries(q9guessgen PUBLIC q9layout)
# q9guessbench measures how well the guesser does, not how fast, so every
# native build has it (it prints the layout text q9dos would, so it needs
# q9dos's library).
if(NOT CMAKE_CROSSCOMPILING AND TARGET q9cli_core)
  add_executable(q9guessbench ${PROJECT_SOURCE_DIR}/bench/guess/guess_bench_main.cc)
  target_link_libraries(q9guessbench PRIVATE q9guessgen q9cli_core)
endif()
