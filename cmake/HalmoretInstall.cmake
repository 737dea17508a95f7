# Where the installed pieces go, and the one way every installed target is
# laid out: versioned, found by a RUNPATH relative to itself, exported.
set(HALMORET_INSTALL_MODULEDIR ${CMAKE_INSTALL_LIBDIR}/halmoret)
# The modules' registrations, one file each, read by every user's runtime.
set(HALMORET_INSTALL_REGISTRATIONDIR ${HALMORET_INSTALL_MODULEDIR}/registrations)
# The folder that holds halmoret/: hosts include <halmoret/automation/object.h>.
set(HALMORET_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR})
set(HALMORET_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/Halmoret)
set(HALMORET_INSTALL_PKGCONFIGDIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
set(HALMORET_INSTALL_MANDIR ${CMAKE_INSTALL_MANDIR})
# Each Debian package keeps its documentation in a folder of its own name;
# the README and the host-script language go with the programs.
set(HALMORET_INSTALL_DOCROOT ${CMAKE_INSTALL_DATAROOTDIR}/doc)
set(HALMORET_INSTALL_DOCDIR ${HALMORET_INSTALL_DOCROOT}/halmoret-tools)
# The reference of the public headers goes with the development package.
set(HALMORET_INSTALL_REFERENCEDIR ${HALMORET_INSTALL_DOCROOT}/libhalmoret-dev/reference)

# halmoret_install(TARGET [EXPORT_NAME name] [DESTINATION dir])
# A library, the module or a program, installed and, with EXPORT_NAME, part
# of the exported package as Halmoret::<name>. Shared libraries carry a
# SONAME of the major version. Installed, the target finds Halmoret's
# libraries through $ORIGIN, never through the build tree.
# The install component, which names the Debian package the target goes
# into (cmake/HalmoretDebian.cmake), follows from its type: a shared library
# is a component of its own, named by EXPORT_NAME (its link name goes to
# "dev"); the module is "keyboard", a program "tools" unless COMPONENT names
# another, a static library "dev".
function(halmoret_install target)
  cmake_parse_arguments(I "" "EXPORT_NAME;DESTINATION;COMPONENT" "" ${ARGN})
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "SHARED_LIBRARY")
    set_target_properties(${target} PROPERTIES VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR})
  endif()
  if(NOT I_DESTINATION)
    if(type STREQUAL "EXECUTABLE")
      set(I_DESTINATION ${CMAKE_INSTALL_BINDIR})
    else()
      set(I_DESTINATION ${CMAKE_INSTALL_LIBDIR})
    endif()
  endif()
  file(RELATIVE_PATH to_libdir /${I_DESTINATION} /${CMAKE_INSTALL_LIBDIR})
  string(REGEX REPLACE "/$" "" to_libdir "${to_libdir}")
  if(to_libdir STREQUAL "")
    set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN")
  else()
    set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN/${to_libdir}")
  endif()
  if(type MATCHES "LIBRARY$" AND NOT type STREQUAL "MODULE_LIBRARY")
    target_include_directories(${target} INTERFACE $<INSTALL_INTERFACE:${HALMORET_INSTALL_INCLUDEDIR}>)
  endif()
  if(NOT HALMORET_INSTALL)
    return()
  endif()
  # The libraries' targets go with the development files; the module's and
  # the programs' each with their own package (HalmoretConfig.cmake finds
  # them as the components module and register).
  if(I_EXPORT_NAME)
    set_target_properties(${target} PROPERTIES EXPORT_NAME ${I_EXPORT_NAME})
    if(type MATCHES "^(SHARED|STATIC)_LIBRARY$")
      set(export EXPORT HalmoretTargets)
    else()
      set(export EXPORT Halmoret-${I_EXPORT_NAME}-targets)
    endif()
  endif()
  if(type STREQUAL "SHARED_LIBRARY")
    if(NOT I_EXPORT_NAME)
      message(FATAL_ERROR "halmoret_install(${target}): a shared library needs an EXPORT_NAME, its component")
    endif()
    set(component ${I_EXPORT_NAME})
  elseif(type STREQUAL "MODULE_LIBRARY")
    set(component keyboard)
  elseif(type STREQUAL "EXECUTABLE")
    set(component tools)
    if(I_COMPONENT)
      set(component ${I_COMPONENT})
    endif()
  else()
    set(component dev)
  endif()
  install(TARGETS ${target} ${export}
    RUNTIME DESTINATION ${I_DESTINATION} COMPONENT ${component}
    LIBRARY DESTINATION ${I_DESTINATION} COMPONENT ${component} NAMELINK_COMPONENT dev
    ARCHIVE DESTINATION ${I_DESTINATION} COMPONENT dev)
endfunction()

# halmoret_gzip(SOURCE OUTPUT): OUTPUT is SOURCE compressed as Debian ships
# manual pages and changelogs (gzip -9n: no name or time stamp, so the same
# bytes at each build). Made when CMake configures, and again when SOURCE changes.
function(halmoret_gzip source output)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
  get_filename_component(folder ${output} DIRECTORY)
  file(MAKE_DIRECTORY ${folder})
  execute_process(COMMAND gzip -9nc ${source} OUTPUT_FILE ${output} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip -9nc ${source} failed (${status})")
  endif()
endfunction()
