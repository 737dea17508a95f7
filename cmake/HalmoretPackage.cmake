# What is installed beside the targets (each target installs itself with
# halmoret_install): the public headers, the exported CMake package
# `Halmoret` and the pkg-config files (component "dev"), the manual pages
# and the documentation (component "tools").
include(CMakePackageConfigHelpers)

# The public headers are include/halmoret/, installed as they stand: a host
# includes <halmoret/automation/object.h> as the tree's own code does.
# Private headers stay in src/: what is installed is what is promised.
install(DIRECTORY include/halmoret DESTINATION ${HALMORET_INSTALL_INCLUDEDIR} COMPONENT dev
  FILES_MATCHING PATTERN "*.h")
install(FILES ${PROJECT_BINARY_DIR}/include/halmoret/version.h DESTINATION ${HALMORET_INSTALL_INCLUDEDIR}/halmoret
  COMPONENT dev)

install(EXPORT HalmoretTargets NAMESPACE Halmoret:: DESTINATION ${HALMORET_INSTALL_CMAKEDIR} COMPONENT dev)
# The module and the registration program, each in the package that holds
# it: the development files need only the libraries.
if(TARGET halmoret)
  install(EXPORT Halmoret-module-targets NAMESPACE Halmoret:: DESTINATION ${HALMORET_INSTALL_CMAKEDIR} COMPONENT keyboard)
endif()
if(TARGET halmoret-register)
  install(EXPORT Halmoret-register-targets NAMESPACE Halmoret:: DESTINATION ${HALMORET_INSTALL_CMAKEDIR} COMPONENT tools)
endif()
configure_package_config_file(cmake/HalmoretConfig.cmake.in ${PROJECT_BINARY_DIR}/HalmoretConfig.cmake
  INSTALL_DESTINATION ${HALMORET_INSTALL_CMAKEDIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/HalmoretConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/HalmoretConfig.cmake ${PROJECT_BINARY_DIR}/HalmoretConfigVersion.cmake
  DESTINATION ${HALMORET_INSTALL_CMAKEDIR} COMPONENT dev)

# The .pc files find the prefix from where they lie, so a tree installed with
# `cmake --install --prefix` anywhere is as usable as the packaged one.
file(RELATIVE_PATH HALMORET_PC_TO_PREFIX /${HALMORET_INSTALL_PKGCONFIGDIR} /)
string(REGEX REPLACE "/$" "" HALMORET_PC_TO_PREFIX "${HALMORET_PC_TO_PREFIX}")
foreach(pc halmoret halmoret-forms)
  configure_file(cmake/${pc}.pc.in ${PROJECT_BINARY_DIR}/${pc}.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/${pc}.pc DESTINATION ${HALMORET_INSTALL_PKGCONFIGDIR} COMPONENT dev)
endforeach()

# The example hosts, with the development package's documentation.
install(DIRECTORY examples/ DESTINATION ${HALMORET_INSTALL_DOCROOT}/libhalmoret-dev/examples COMPONENT dev)

# The README with what it links to and names, laid out as in the tree so
# that its paths lead there: its picture and docs/, and the examples.
install(FILES README.md DESTINATION ${HALMORET_INSTALL_DOCDIR} COMPONENT tools)
install(DIRECTORY docs DESTINATION ${HALMORET_INSTALL_DOCDIR} COMPONENT tools)
install(DIRECTORY examples DESTINATION ${HALMORET_INSTALL_DOCDIR} COMPONENT tools)
install(DIRECTORY refhost/examples DESTINATION ${HALMORET_INSTALL_DOCDIR}/refhost COMPONENT tools)
install(DIRECTORY python/examples DESTINATION ${HALMORET_INSTALL_DOCDIR}/python COMPONENT tools)

# The manual pages of the programs, compressed as man reads them and as
# Debian ships them (gzip -n: no name or time stamp, the same bytes each build).
# halmoret-host's is made at build time from the settings table (refhost/).
if(HALMORET_BUILD_TOOLS)
  halmoret_gzip(${PROJECT_SOURCE_DIR}/man/halmoret-register.1 ${PROJECT_BINARY_DIR}/man/halmoret-register.1.gz)
  install(FILES ${PROJECT_BINARY_DIR}/man/halmoret-register.1.gz DESTINATION ${HALMORET_INSTALL_MANDIR}/man1 COMPONENT register)
  install(FILES ${HALMORET_HOST_MANUAL}.gz DESTINATION ${HALMORET_INSTALL_MANDIR}/man1 COMPONENT tools)
endif()

# A host that includes Halmoret's tree packages itself.
if(PROJECT_IS_TOP_LEVEL)
  include(cmake/HalmoretDebian.cmake)
endif()
