# The Debian packages, made by CPack from the install rules, one package per
# install component, so that together they hold exactly what `cmake --install`
# installs. Split as Debian splits a library: each shared library in a
# package named after its SONAME, the files a host builds with in -dev, the
# programs in a package of their own, the debug information in -dbgsym
# packages. dpkg-shlibdeps adds the dependencies on the system's libraries
# (Qt 6, the C++ runtime) from the binaries themselves; those between
# Halmoret's own packages are exact (= version), from the table below.
#
# To add a package: install its files with COMPONENT <name> and add one
# halmoret_debian_package() row below; the copyright file and changelog go
# into it by themselves.
set(HALMORET_DEBIAN_REVISION 1)
set(HALMORET_DEBIAN_VERSION ${PROJECT_VERSION}-${HALMORET_DEBIAN_REVISION})
set(HALMORET_DEBIAN_MAINTAINER "Halmoret developers <maintainers@halmoret.invalid>")

# The files each package carries in /usr/share/doc/<package>/: the licence
# as a machine-readable copyright file, and Debian's changelog.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE license)
string(REGEX REPLACE "^.*Copyright \\(c\\) ([^\n]*)\n\n" "" license_terms "${license}")
string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" holder "${license}")
set(HALMORET_DEBIAN_COPYRIGHT_HOLDER "${CMAKE_MATCH_1}")
string(STRIP "${license_terms}" license_terms)
string(REGEX REPLACE "\n\n" "\n.\n" license_terms "${license_terms}")
string(REGEX REPLACE "\n" "\n " HALMORET_DEBIAN_LICENSE " ${license_terms}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/copyright.in ${PROJECT_BINARY_DIR}/debian/copyright @ONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/changelog.in ${PROJECT_BINARY_DIR}/debian/changelog @ONLY)
halmoret_gzip(${PROJECT_BINARY_DIR}/debian/changelog ${PROJECT_BINARY_DIR}/debian/changelog.Debian.gz)
# lintian's warning for a first Debian revision that closes no bug report
# (the packages are not uploaded to Debian, so there is no report of an
# intent to package to close).
function(halmoret_debian_lintian_overrides package component)
  set(overrides "${package}: initial-upload-closes-no-bugs\n")
  foreach(override ${ARGN})
    string(APPEND overrides "${package}: ${override}\n")
  endforeach()
  file(WRITE ${PROJECT_BINARY_DIR}/debian/overrides/${package} "${overrides}")
  install(FILES ${PROJECT_BINARY_DIR}/debian/overrides/${package} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides
    COMPONENT ${component} EXCLUDE_FROM_ALL)
endfunction()
# A library package runs ldconfig through dpkg's trigger, not from
# maintainer scripts.
file(WRITE ${PROJECT_BINARY_DIR}/debian/triggers "activate-noawait ldconfig\n")

set(HALMORET_DEBIAN_COMPONENTS "")

# halmoret_debian_package(COMPONENT PACKAGE SECTION section SUMMARY text
#                         DESCRIPTION text [DEPENDS component...] [RECOMMENDS package...]
#                         [SUGGESTS package...] [LIBRARY]
#                         [LINTIAN_OVERRIDES "tag context"...])
# The package PACKAGE made of install component COMPONENT. DEPENDS names
# the components whose packages it needs at exactly this version; LIBRARY
# marks a package of shared libraries (ldconfig trigger, shlibs file).
function(halmoret_debian_package component package)
  cmake_parse_arguments(P "LIBRARY" "SECTION;SUMMARY;DESCRIPTION" "DEPENDS;RECOMMENDS;SUGGESTS;LINTIAN_OVERRIDES" ${ARGN})
  string(TOUPPER ${component} c)
  set(CPACK_DEBIAN_${c}_PACKAGE_NAME ${package} PARENT_SCOPE)
  set(CPACK_DEBIAN_${c}_FILE_NAME DEB-DEFAULT PARENT_SCOPE)
  set(CPACK_DEBIAN_${c}_PACKAGE_SECTION ${P_SECTION} PARENT_SCOPE)
  set(CPACK_DEBIAN_${c}_DESCRIPTION "${P_SUMMARY}\n${P_DESCRIPTION}" PARENT_SCOPE)
  set(CPACK_COMPONENT_${c}_DEPENDS ${P_DEPENDS} PARENT_SCOPE)
  if(P_RECOMMENDS)
    list(JOIN P_RECOMMENDS ", " recommends)
    set(CPACK_DEBIAN_${c}_PACKAGE_RECOMMENDS "${recommends}" PARENT_SCOPE)
  endif()
  if(P_SUGGESTS)
    list(JOIN P_SUGGESTS ", " suggests)
    set(CPACK_DEBIAN_${c}_PACKAGE_SUGGESTS "${suggests}" PARENT_SCOPE)
  endif()
  if(P_LIBRARY)
    # CPack writes maintainer scripts calling ldconfig unless the package
    # brings its own postinst and postrm; naming two that do not exist
    # leaves the package without any (CPack warns that they are missing).
    set(CPACK_DEBIAN_${c}_PACKAGE_CONTROL_EXTRA ${PROJECT_BINARY_DIR}/debian/triggers
      ${PROJECT_BINARY_DIR}/debian/no-maintainer-script/postinst
      ${PROJECT_BINARY_DIR}/debian/no-maintainer-script/postrm PARENT_SCOPE)
  endif()
  install(FILES ${PROJECT_BINARY_DIR}/debian/copyright ${PROJECT_BINARY_DIR}/debian/changelog.Debian.gz
    DESTINATION ${HALMORET_INSTALL_DOCROOT}/${package} COMPONENT ${component} EXCLUDE_FROM_ALL)
  halmoret_debian_lintian_overrides(${package} ${component} ${P_LINTIAN_OVERRIDES})
  set(HALMORET_DEBIAN_COMPONENTS ${HALMORET_DEBIAN_COMPONENTS} ${component} PARENT_SCOPE)
endfunction()

set(library_description
  "Halmoret is an on-screen keyboard component for switch-access\ncommunication aids: a host loads it into its own process, creates it\nby a registered name and drives it through two interfaces.\n")
halmoret_debian_package(automation libhalmoret-automation${PROJECT_VERSION_MAJOR} LIBRARY SECTION libs
  SUMMARY "component runtime of the Halmoret on-screen keyboard"
  DESCRIPTION "${library_description}\nThis package holds the component runtime: variants, calls by name\nchecked against interface descriptions, the class table and the\nper-user registry of modules.")
halmoret_debian_package(forms libhalmoret-forms${PROJECT_VERSION_MAJOR} LIBRARY SECTION libs DEPENDS automation
  SUMMARY "window kit of the Halmoret on-screen keyboard"
  DESCRIPTION "${library_description}\nThis package holds the window kit on Qt 6 Widgets that the keyboard\nwindow is made of, with the application and event loop a host\nwithout Qt of its own runs.")
halmoret_debian_package(hostkit libhalmoret-hostkit${PROJECT_VERSION_MAJOR} LIBRARY SECTION libs DEPENDS automation forms
  RECOMMENDS espeak-ng
  # Not a word of the library: lintian's strings reads "defaul" of the
  # settings' help text "(default" stored by the compiler as an immediate,
  # and the byte of the next instruction.
  LINTIAN_OVERRIDES "spelling-error-in-binary defaulH default [usr/${CMAKE_INSTALL_LIBDIR}/libhalmoret_hostkit.so.${PROJECT_VERSION}]"
  SUMMARY "host kit of the Halmoret on-screen keyboard"
  DESCRIPTION "${library_description}\nThis package holds the host kit: ready host components that call a\nhost's own callbacks, the switch scanner, the selection delivered to a\nkeyboard, and speech through the desktop's speech service or espeak-ng,\nfrom C++ or C.")
halmoret_debian_package(keyboard halmoret-keyboard SECTION libs DEPENDS automation forms
  SUMMARY "Halmoret on-screen keyboard module"
  DESCRIPTION "${library_description}\nThis package holds the keyboard module libhalmoret.so, the plug-in\nthat a host creates its keyboards from, with its registration, which\nmakes its classes available to every user of the machine.")
halmoret_debian_package(register halmoret-register SECTION utils DEPENDS automation
  SUMMARY "registration program of Halmoret"
  DESCRIPTION "${library_description}\nThis package holds halmoret-register, which registers modules a user\nbuilt for that user, lists what is registered and removes the entries\nof modules that are gone. It needs only the runtime, so it stays when\nthe keyboard module's package is removed.")
halmoret_debian_package(tools halmoret-tools SECTION utils DEPENDS automation forms hostkit keyboard register
  RECOMMENDS espeak-ng qt6-wayland
  SUMMARY "reference host of Halmoret"
  DESCRIPTION "${library_description}\nThis package holds the reference host halmoret-host, which shows a\nkeyboard, scans it, runs host scripts and a demonstration.")
halmoret_debian_package(dev libhalmoret-dev SECTION libdevel DEPENDS automation forms hostkit
  SUMMARY "development files of the Halmoret on-screen keyboard"
  SUGGESTS halmoret-keyboard halmoret-tools
  DESCRIPTION "${library_description}\nThis package holds what a host builds with: the headers (C++ and C),\nthe link libraries, the static host-contract library, the CMake\npackage Halmoret and the pkg-config files halmoret and halmoret-forms.")
halmoret_debian_package(python python3-halmoret SECTION python DEPENDS automation forms hostkit
  RECOMMENDS halmoret-keyboard halmoret-tools
  SUMMARY "Python module of the Halmoret on-screen keyboard"
  DESCRIPTION "${library_description}\nThis package holds the Python module halmoret: objects created by\nProgID and invoked by name, the host kit with Python callables, and\nthe application and its event loop, over the C interface.")
# Pure Python over the libraries' C interface: no binaries of its own.
set(CPACK_DEBIAN_PYTHON_PACKAGE_ARCHITECTURE all)
set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS "python3 (>= 3.11)")
set(CPACK_DEBIAN_PYTHON_DEBUGINFO_PACKAGE OFF)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME halmoret)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ${HALMORET_DEBIAN_COMPONENTS})
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${HALMORET_DEBIAN_REVISION})
set(CPACK_DEBIAN_PACKAGE_SOURCE halmoret)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${HALMORET_DEBIAN_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The package's own libraries, which dpkg-shlibdeps finds here, not on the system.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${PROJECT_BINARY_DIR}/src/automation ${PROJECT_BINARY_DIR}/src/forms
  ${PROJECT_BINARY_DIR}/src/hostkit)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
# Stripped binaries; their debug information in <package>-dbgsym.
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/debian/mend-packages.cmake)
include(CPack)
