# What is installed beside the targets (each target installs itself with
# halmoret_install): the public headers, the exported CMake package
# `Halmoret`, the pkg-config files and the documentation.
include(CMakePackageConfigHelpers)

# The public headers are include/halmoret/, installed as they stand: a host
# includes <halmoret/automation/object.h> as the tree's own code does.
# Private headers stay in src/: what is installed is what is promised.
install(DIRECTORY include/halmoret DESTINATION ${HALMORET_INSTALL_INCLUDEDIR}
  FILES_MATCHING PATTERN "*.h")
install(FILES ${PROJECT_BINARY_DIR}/include/halmoret/version.h DESTINATION ${HALMORET_INSTALL_INCLUDEDIR}/halmoret)

install(EXPORT HalmoretTargets NAMESPACE Halmoret:: DESTINATION ${HALMORET_INSTALL_CMAKEDIR})
configure_package_config_file(cmake/HalmoretConfig.cmake.in ${PROJECT_BINARY_DIR}/HalmoretConfig.cmake
  INSTALL_DESTINATION ${HALMORET_INSTALL_CMAKEDIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/HalmoretConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/HalmoretConfig.cmake ${PROJECT_BINARY_DIR}/HalmoretConfigVersion.cmake
  DESTINATION ${HALMORET_INSTALL_CMAKEDIR})

# The .pc files find the prefix from where they lie, so a tree installed with
# `cmake --install --prefix` anywhere is as usable as the packaged one.
file(RELATIVE_PATH HALMORET_PC_TO_PREFIX /${HALMORET_INSTALL_PKGCONFIGDIR} /)
string(REGEX REPLACE "/$" "" HALMORET_PC_TO_PREFIX "${HALMORET_PC_TO_PREFIX}")
foreach(pc halmoret halmoret-forms)
  configure_file(cmake/${pc}.pc.in ${PROJECT_BINARY_DIR}/${pc}.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/${pc}.pc DESTINATION ${HALMORET_INSTALL_PKGCONFIGDIR})
endforeach()

install(FILES README.md DESTINATION ${HALMORET_INSTALL_DOCDIR})
install(DIRECTORY docs/ DESTINATION ${HALMORET_INSTALL_DOCDIR})

# A host that includes Halmoret's tree packages itself.
if(PROJECT_IS_TOP_LEVEL)
  include(cmake/HalmoretDebian.cmake)
endif()
