# Where the installed pieces go, and the one way every installed target is
# laid out: versioned, found by a RUNPATH relative to itself, exported.
set(HALMORET_INSTALL_MODULEDIR ${CMAKE_INSTALL_LIBDIR}/halmoret)
# The folder that holds halmoret/: hosts include <halmoret/automation/object.h>.
set(HALMORET_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR})
set(HALMORET_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/Halmoret)
set(HALMORET_INSTALL_PKGCONFIGDIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
set(HALMORET_INSTALL_DOCDIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/halmoret)

# halmoret_install(TARGET [EXPORT_NAME name] [DESTINATION dir])
# A library, the module or a program, installed and, with EXPORT_NAME, part
# of the exported package as Halmoret::<name>. Shared libraries carry a
# SONAME of the major version. Installed, the target finds Halmoret's
# libraries through $ORIGIN, never through the build tree.
function(halmoret_install target)
  cmake_parse_arguments(I "" "EXPORT_NAME;DESTINATION" "" ${ARGN})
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
  if(I_EXPORT_NAME)
    set_target_properties(${target} PROPERTIES EXPORT_NAME ${I_EXPORT_NAME})
    set(export EXPORT HalmoretTargets)
  endif()
  install(TARGETS ${target} ${export}
    RUNTIME DESTINATION ${I_DESTINATION}
    LIBRARY DESTINATION ${I_DESTINATION}
    ARCHIVE DESTINATION ${I_DESTINATION})
endfunction()
