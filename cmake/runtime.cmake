# The host runtime library: q9runx.dll on Windows, libq9runx.so elsewhere,
# which exports the host API and the services that drivers import, and
# nothing else (tests/checks/library_exports.cmake). One folder per
# subsystem (runtime/NAME); each keeps its platform's code in NAME/posix or
# NAME/win32. Beside it, static libraries built with hidden visibility, so
# that nothing of theirs leaves a shared library that links them:
#   q9records   class descriptors (format, walker, builder) and field types:
#               the runtime, the record library and every program that
#               builds or reads descriptors link their own copy;
#   q9runparts  units of the runtime that keep no state of their own (code
#               pages, profile text, trace lines, open-mode rules, thread
#               slots), linked into the runtime and into the tests that
#               check them directly;
#   q9runtest   runtime/testing, the tests' file services and the test
#               hooks, which reach the runtime through its service tables
#               and hooks (q9dos/host_services.hpp), never a copy of it.
# Neither q9records nor q9runparts holds state that a copy would split:
# their only per-thread or process-wide data are each ThreadSlot's own key
# and libinih's parser switches, which every copy sets to the same values.
set(Q9_RECORDS_SOURCES
    runtime/records/descriptor_walker.cc
    runtime/records/class_descriptor_builder.cc
    runtime/records/field_types.cc)
set(Q9_RUNPARTS_SOURCES
    runtime/files/file_service_names.cc
    runtime/files/open_mode.cc
    runtime/records/code_pages.cc
    runtime/services/profile_file.cc
    runtime/services/trace_line.cc)
if(WIN32)
  list(APPEND Q9_RUNPARTS_SOURCES
       runtime/platform/win32/win32_thread_slot.cc
       runtime/records/win32/code_page_conversion.cc)
else()
  list(APPEND Q9_RUNPARTS_SOURCES
       runtime/platform/posix/posix_thread_slot.cc
       runtime/records/posix/code_page_conversion.cc
       runtime/services/posix/posix_profile_parser.cc
       runtime/services/posix/posix_profile_path.cc)
endif()
list(TRANSFORM Q9_RECORDS_SOURCES PREPEND ${PROJECT_SOURCE_DIR}/)
list(TRANSFORM Q9_RUNPARTS_SOURCES PREPEND ${PROJECT_SOURCE_DIR}/)

add_library(q9records STATIC ${Q9_RECORDS_SOURCES})
set_target_properties(q9records PROPERTIES
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)

add_library(q9runparts STATIC ${Q9_RUNPARTS_SOURCES})
set_target_properties(q9runparts PROPERTIES
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
# Their calls of the runtime's exported functions (the trace line names the
# operation and the error) bind inside the DLL when the runtime links them;
# a test program reaches the same functions through the import library.
target_compile_definitions(q9runparts PRIVATE Q9_BUILDING_RUNTIME)
if(NOT WIN32)
  # The profile reader parses with libinih (Debian's libinih-dev; for i386
  # its multiarch build, found through CMAKE_LIBRARY_ARCHITECTURE).
  find_path(Q9_INIH_INCLUDE ini.h REQUIRED)
  find_library(Q9_INIH_LIBRARY inih REQUIRED)
  target_include_directories(q9runparts SYSTEM PRIVATE ${Q9_INIH_INCLUDE})
  target_link_libraries(q9runparts PUBLIC ${Q9_INIH_LIBRARY})
endif()

file(GLOB Q9_RUNTIME_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/runtime/*/*.cc)
list(FILTER Q9_RUNTIME_SOURCES EXCLUDE REGEX ".*/runtime/testing/.*")
if(WIN32)
  file(GLOB Q9_RUNTIME_PLATFORM CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/runtime/*/win32/*.cc)
else()
  file(GLOB Q9_RUNTIME_PLATFORM CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/runtime/*/posix/*.cc)
endif()
list(APPEND Q9_RUNTIME_SOURCES ${Q9_RUNTIME_PLATFORM})
list(REMOVE_ITEM Q9_RUNTIME_SOURCES ${Q9_RECORDS_SOURCES} ${Q9_RUNPARTS_SOURCES})
add_library(q9runx SHARED ${Q9_RUNTIME_SOURCES})
target_compile_definitions(q9runx PRIVATE Q9_BUILDING_RUNTIME)
target_link_libraries(q9runx PRIVATE q9records q9runparts)
# Only what Q9_RUNTIME_API marks leaves the library, on every platform (a
# DLL exports nothing else). The C++ library's template code that the
# runtime instantiates stays inside too (runtime/exports.map).
set_target_properties(q9runx PROPERTIES
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
if(WIN32)
  set_target_properties(q9runx PROPERTIES PREFIX "" OUTPUT_NAME q9runx)
else()
  target_link_libraries(q9runx PRIVATE ${CMAKE_DL_LIBS} pthread)
  target_link_options(q9runx PRIVATE
      -Wl,--version-script=${PROJECT_SOURCE_DIR}/runtime/exports.map)
  set_property(TARGET q9runx APPEND PROPERTY LINK_DEPENDS
      ${PROJECT_SOURCE_DIR}/runtime/exports.map)
endif()
# The runtime keeps per-thread state (error state, string stack, record
# plans) that every driver call touches several times. TLS descriptors make
# each access a short call instead of __tls_get_addr, and still work when the
# library is loaded late with dlopen.
if(NOT WIN32 AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU"
   AND CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|i[3-6]86)$")
  target_compile_options(q9runx PRIVATE -mtls-dialect=gnu2)
endif()
# Calls between the runtime's own exported services (the host API clearing
# and reading the error state, the string stack) go straight to them rather
# than through the library's symbol table: nothing replaces them at run time.
# -Bsymbolic-functions does the same for calls from one source file to
# another (the host API reads the error state and the string stack around
# every driver call): they bind at link time, not through the PLT.
if(NOT WIN32 AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  target_compile_options(q9runx PRIVATE -fno-semantic-interposition)
  target_link_options(q9runx PRIVATE -Wl,-Bsymbolic-functions)
endif()

# The in-memory file services, the call counter and the test hooks, for
# tests and benchmarks: they put their tables and hooks in force through
# the runtime's SetFileServices, SetMemoryServices and SetServiceHooks.
file(GLOB Q9_RUNTIME_TESTING_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/runtime/testing/*.cc)
add_library(q9runtest STATIC ${Q9_RUNTIME_TESTING_SOURCES})
target_link_libraries(q9runtest PUBLIC q9runx q9runparts)
