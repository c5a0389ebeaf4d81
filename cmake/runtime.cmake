# The host runtime library: q9runx.dll on Windows, libq9runx.so elsewhere.
# One folder per subsystem (runtime/NAME); each keeps its platform's code in
# NAME/posix or NAME/win32. runtime/testing, the file services of tests, is
# a library of its own that the shipped runtime does not contain.
file(GLOB Q9_RUNTIME_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/runtime/*/*.cc)
list(FILTER Q9_RUNTIME_SOURCES EXCLUDE REGEX ".*/runtime/testing/.*")
if(WIN32)
  file(GLOB Q9_RUNTIME_PLATFORM CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/runtime/*/win32/*.cc)
else()
  file(GLOB Q9_RUNTIME_PLATFORM CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/runtime/*/posix/*.cc)
endif()
add_library(q9runx SHARED ${Q9_RUNTIME_SOURCES} ${Q9_RUNTIME_PLATFORM})
target_compile_definitions(q9runx PRIVATE Q9_BUILDING_RUNTIME)
# Only what Q9_RUNTIME_API marks leaves the library, on every platform (a
# DLL exports nothing else). The C++ library's template code that the
# runtime instantiates stays inside too (runtime/exports.map).
set_target_properties(q9runx PROPERTIES
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
if(WIN32)
  set_target_properties(q9runx PROPERTIES PREFIX "" OUTPUT_NAME q9runx)
else()
  target_link_libraries(q9runx PRIVATE ${CMAKE_DL_LIBS} pthread)
  # The profile reader parses with libinih (Debian's libinih-dev; for i386
  # its multiarch build, found through CMAKE_LIBRARY_ARCHITECTURE).
  find_path(Q9_INIH_INCLUDE ini.h REQUIRED)
  find_library(Q9_INIH_LIBRARY inih REQUIRED)
  target_include_directories(q9runx SYSTEM PRIVATE ${Q9_INIH_INCLUDE})
  target_link_libraries(q9runx PRIVATE ${Q9_INIH_LIBRARY})
  target_link_options(q9runx PRIVATE
      -Wl,--version-script=${PROJECT_SOURCE_DIR}/runtime/exports.map)
  set_property(TARGET q9runx APPEND PROPERTY LINK_DEPENDS
      ${PROJECT_SOURCE_DIR}/runtime/exports.map)
endif()
# The runtime keeps per-thread state (error state, string stack, bookkeeping
# log) that every driver call touches several times. TLS descriptors make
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

# The in-memory file services and the call counter, for tests and
# benchmarks: they put their tables in force through the runtime's
# SetFileServices.
file(GLOB Q9_RUNTIME_TESTING_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/runtime/testing/*.cc)
add_library(q9runtest STATIC ${Q9_RUNTIME_TESTING_SOURCES})
target_link_libraries(q9runtest PUBLIC q9runx)
