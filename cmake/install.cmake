# What the Debian packages install (`scripts/package`), one install
# component each:
#   libq9dos1      libq9runx.so.1, libq9dos.so.1 (the C API) and the driver
#                  libq9dosx.so, a module loaded by path, in LIBDIR/q9dos/
#   libq9dos-dev   include/q9dos/, the .so links, q9dos.pc and the CMake
#                  package: find_package(q9dos) gives q9dos::runtime (the
#                  host API, alias q9dos::q9runx), q9dos::layout (the C API
#                  and its C++ layer, alias q9dos::q9dos) and q9dos_DRIVER_PATH
#   q9dos          the command-line host and its manual page
#   python3-q9dos  python/q9dos, over libq9dos.so.1
# Linux builds only; the Windows targets are packaged as zips of their build
# folder (scripts/package).
if(WIN32 OR CMAKE_CROSSCOMPILING OR NOT TARGET q9dosx OR NOT TARGET q9dos)
  return()
endif()
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(Q9_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/q9dos)
set(Q9_DRIVER_DIR ${CMAKE_INSTALL_LIBDIR}/q9dos)
set(Q9_DRIVER_FILE ${CMAKE_INSTALL_FULL_LIBDIR}/q9dos/libq9dosx.so)
set(Q9_PACKAGE_FILES ${PROJECT_SOURCE_DIR}/cmake/package)
set(Q9_PACKAGE_BUILD ${CMAKE_BINARY_DIR}/package)

# A program links libq9runx.so.1 and libq9dos.so.1, so that a later 1.x
# replaces them under it.
set_target_properties(q9runx PROPERTIES
    VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR} EXPORT_NAME runtime)
target_include_directories(q9runx INTERFACE $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
install(TARGETS q9runx EXPORT q9dosTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT lib NAMELINK_COMPONENT dev)
set(Q9_PC_LIBS "-lq9runx")
if(TARGET q9api)
  set_target_properties(q9api PROPERTIES
      VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR} EXPORT_NAME layout)
  target_include_directories(q9api INTERFACE $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
  install(TARGETS q9api EXPORT q9dosTargets
          LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT lib NAMELINK_COMPONENT dev)
  set(Q9_PC_LIBS "-lq9dos -lq9runx")
endif()
# The driver is no library that programs link: hosts load it by its path.
install(TARGETS q9dosx LIBRARY DESTINATION ${Q9_DRIVER_DIR} COMPONENT lib NAMELINK_SKIP)
install(TARGETS q9dos RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tool)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/q9dos
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT dev)

# An installed program (q9dos, libq9dos.so.1) with no driver beside it
# loads the installed one.
target_compile_definitions(q9layout PRIVATE Q9_INSTALLED_DRIVER="${Q9_DRIVER_FILE}")

install(EXPORT q9dosTargets NAMESPACE q9dos:: DESTINATION ${Q9_CMAKE_DIR} COMPONENT dev)
configure_file(${Q9_PACKAGE_FILES}/q9dosConfig.cmake.in
               ${Q9_PACKAGE_BUILD}/q9dosConfig.cmake @ONLY)
write_basic_package_version_file(${Q9_PACKAGE_BUILD}/q9dosConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
configure_file(${Q9_PACKAGE_FILES}/q9dos.pc.in ${Q9_PACKAGE_BUILD}/q9dos.pc @ONLY)
install(FILES ${Q9_PACKAGE_BUILD}/q9dosConfig.cmake ${Q9_PACKAGE_BUILD}/q9dosConfigVersion.cmake
        DESTINATION ${Q9_CMAKE_DIR} COMPONENT dev)
install(FILES ${Q9_PACKAGE_BUILD}/q9dos.pc
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT dev)

# The manual page and each package's changelog, compressed as Debian wants
# them: gzip -9, no name or time stamp in the header.
find_program(Q9_GZIP gzip REQUIRED)
set(Q9_MAN_PAGE ${Q9_PACKAGE_BUILD}/q9dos.1.gz)
set(Q9_CHANGELOG ${Q9_PACKAGE_BUILD}/changelog.Debian.gz)
add_custom_command(OUTPUT ${Q9_MAN_PAGE}
    COMMAND ${Q9_GZIP} -9nc ${Q9_PACKAGE_FILES}/q9dos.1 > ${Q9_MAN_PAGE}
    DEPENDS ${Q9_PACKAGE_FILES}/q9dos.1 VERBATIM)
# The packages' maintainer: scripts/package passes DEBFULLNAME <DEBEMAIL>, as
# Debian's tools take it, when they are set. lintian refuses local mail
# hosts (localhost, .localdomain, .local), so the stand-in is a reserved
# domain that says plainly it is no address.
set(Q9_MAINTAINER "q9dos developers <q9dos@packages.invalid>" CACHE STRING
    "Maintainer of the Debian packages, \"NAME <ADDRESS>\"")
# The build's time, or SOURCE_DATE_EPOCH's for a reproducible build.
string(TIMESTAMP Q9_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${Q9_PACKAGE_FILES}/changelog.Debian.in ${Q9_PACKAGE_BUILD}/changelog.Debian @ONLY)
add_custom_command(OUTPUT ${Q9_CHANGELOG}
    COMMAND ${Q9_GZIP} -9nc ${Q9_PACKAGE_BUILD}/changelog.Debian > ${Q9_CHANGELOG}
    DEPENDS ${Q9_PACKAGE_BUILD}/changelog.Debian VERBATIM)
add_custom_target(q9package_docs ALL DEPENDS ${Q9_MAN_PAGE} ${Q9_CHANGELOG})
install(FILES ${Q9_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT tool)

if(EXISTS ${PROJECT_SOURCE_DIR}/python/q9dos/__init__.py)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/python/q9dos
          DESTINATION lib/python3/dist-packages COMPONENT python
          FILES_MATCHING PATTERN "*.py" PATTERN __pycache__ EXCLUDE)
endif()

# Each package's copyright and changelog: the package is the component's
# Debian name (scripts/package makes the packages from the components).
set(Q9_PACKAGES lib=libq9dos1 dev=libq9dos-dev tool=q9dos)
if(EXISTS ${PROJECT_SOURCE_DIR}/python/q9dos/__init__.py)
  list(APPEND Q9_PACKAGES python=python3-q9dos)
endif()
foreach(entry ${Q9_PACKAGES})
  string(REPLACE "=" ";" entry ${entry})
  list(GET entry 0 component)
  list(GET entry 1 package)
  install(FILES ${Q9_PACKAGE_FILES}/copyright ${Q9_CHANGELOG}
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} COMPONENT ${component})
  install(FILES ${Q9_PACKAGE_FILES}/debian/${package}.lintian-overrides
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME ${package}
          COMPONENT ${component})
endforeach()
