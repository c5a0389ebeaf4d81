# What the Debian package installs (`scripts/package`): q9dos, the driver and
# the runtime libraries, the host API headers and a CMake package
# configuration, so that a program can
#   find_package(q9dos REQUIRED)
#   target_link_libraries(app PRIVATE q9dos::q9runx)
# and load the driver from q9dos::driver_path. Linux builds only; the Windows
# targets are packaged as zips of their build folder.
if(WIN32 OR CMAKE_CROSSCOMPILING OR NOT TARGET q9dosx OR NOT TARGET q9dos)
  return()
endif()
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(Q9_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/q9dos)
set(Q9_INCLUDE_DIR ${CMAKE_INSTALL_INCLUDEDIR}/q9dos)

target_include_directories(q9runx INTERFACE $<INSTALL_INTERFACE:${Q9_INCLUDE_DIR}>)
install(TARGETS q9runx EXPORT q9dosTargets LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(TARGETS q9dosx LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(TARGETS q9dos RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
foreach(folder host runtime)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/${folder}/ DESTINATION ${Q9_INCLUDE_DIR}/${folder}
          FILES_MATCHING PATTERN "*.h" PATTERN testing EXCLUDE)
endforeach()
install(EXPORT q9dosTargets NAMESPACE q9dos:: DESTINATION ${Q9_CMAKE_DIR})

set(Q9_DRIVER_FILE ${CMAKE_INSTALL_FULL_LIBDIR}/libq9dosx.so)
# An installed q9dos has no driver beside it, and loads the installed one.
target_compile_definitions(q9layout PRIVATE Q9_INSTALLED_DRIVER="${Q9_DRIVER_FILE}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/package/q9dosConfig.cmake.in
               ${CMAKE_BINARY_DIR}/package/q9dosConfig.cmake @ONLY)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/package/q9dosConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/package/q9dosConfig.cmake
              ${CMAKE_BINARY_DIR}/package/q9dosConfigVersion.cmake
        DESTINATION ${Q9_CMAKE_DIR})

set(CPACK_PACKAGE_NAME q9dos)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "the q9dos developers <q9dos@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "DOS file driver, its host runtime and the q9dos command-line host")
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
include(CPack)
