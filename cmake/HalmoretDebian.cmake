# The Debian package, made by CPack from the install rules, so that the
# .deb holds exactly what `cmake --install` installs. dpkg-shlibdeps derives
# the dependencies (the Qt 6 runtime libraries, the C++ runtime) from the
# binaries themselves.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME halmoret)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "On-screen keyboard component for switch-access communication aids")
set(CPACK_PACKAGE_DESCRIPTION
  "The keyboard module libhalmoret.so, the component runtime and window kit it runs on, the host kit, halmoret-register and the reference host halmoret-host, with the headers, CMake package and pkg-config files for building a host.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Halmoret maintainers <maintainers@halmoret.invalid>")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The package's own libraries, which dpkg-shlibdeps finds here, not on the system.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${PROJECT_BINARY_DIR}/src/automation ${PROJECT_BINARY_DIR}/src/forms
  ${PROJECT_BINARY_DIR}/src/hostkit)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
include(CPack)
