# The driver: one object library of its layers (driver/LAYER), linked into
# the shared library that hosts load (Q9DOSX.dll, libq9dosx.so) and into the
# unit tests.
file(GLOB Q9_DRIVER_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/driver/*/*.cc)
list(FILTER Q9_DRIVER_SOURCES EXCLUDE REGEX ".*/driver/frame/library_entry(_win32)?\\.cc$")
set(Q9_HAVE_DRIVER OFF)
if(Q9_DRIVER_SOURCES)
  set(Q9_HAVE_DRIVER ON)
  add_library(q9dos_core STATIC ${Q9_DRIVER_SOURCES})
  target_link_libraries(q9dos_core PUBLIC q9runx)
  set_target_properties(q9dos_core PROPERTIES
      CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  # The driver calls the host runtime several times on every call: through
  # the GOT directly rather than a PLT stub first (ELF, GCC).
  if(NOT WIN32 AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(q9dos_core PRIVATE -fno-plt)
  endif()
endif()

if(EXISTS ${PROJECT_SOURCE_DIR}/driver/frame/library_entry.cc)
  if(WIN32)
    set(Q9_LIBRARY_ENTRY ${PROJECT_SOURCE_DIR}/driver/frame/library_entry_win32.cc)
  else()
    set(Q9_LIBRARY_ENTRY ${PROJECT_SOURCE_DIR}/driver/frame/library_entry.cc)
  endif()
  add_library(q9dosx SHARED ${Q9_LIBRARY_ENTRY})
  target_link_libraries(q9dosx PRIVATE q9dos_core q9runx)
  set_target_properties(q9dosx PROPERTIES
      CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  if(WIN32)
    set_target_properties(q9dosx PROPERTIES PREFIX "" OUTPUT_NAME Q9DOSX)
    target_sources(q9dosx PRIVATE ${PROJECT_SOURCE_DIR}/driver/frame/Q9DOSX.def)
  else()
    target_link_options(q9dosx PRIVATE
        -Wl,--version-script=${PROJECT_SOURCE_DIR}/driver/frame/exports.map -Wl,-Bsymbolic)
    set_property(TARGET q9dosx APPEND PROPERTY LINK_DEPENDS
        ${PROJECT_SOURCE_DIR}/driver/frame/exports.map)
  endif()
endif()
