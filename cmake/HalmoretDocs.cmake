# The reference documentation (HTML, Doxygen) of what is installed for a
# host: the pages for host writers (docs/reference/), the public headers of
# include/halmoret/ and the generated version.h, nothing of src/. Built with the tree when doxygen is there, installed with
# the development files (share/doc/libhalmoret-dev/reference). tests/docs checks that
# every public declaration is documented, on the installed headers.
find_program(HALMORET_DOXYGEN doxygen)
if(NOT HALMORET_DOXYGEN)
  message(STATUS "doxygen not found: no reference documentation (scripts/install-deps installs it)")
  return()
endif()

set(DOXYGEN_INPUT "${PROJECT_SOURCE_DIR}/include/halmoret ${PROJECT_BINARY_DIR}/include/halmoret")
set(DOXYGEN_STRIP "${PROJECT_SOURCE_DIR}/include ${PROJECT_BINARY_DIR}/include")
set(DOXYGEN_PAGES ${PROJECT_SOURCE_DIR}/docs/reference)
set(DOXYGEN_OUTPUT ${PROJECT_BINARY_DIR}/docs/reference)
set(DOXYGEN_WARN_AS_ERROR NO)
set(DOXYGEN_WARN_LOGFILE ${PROJECT_BINARY_DIR}/docs/doxygen-warnings.log)
configure_file(cmake/Doxyfile.in ${PROJECT_BINARY_DIR}/docs/Doxyfile @ONLY)

file(GLOB_RECURSE reference_headers CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/include/halmoret/*.h
  ${DOXYGEN_PAGES}/*.md)
add_custom_command(OUTPUT ${DOXYGEN_OUTPUT}/html/index.html
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${DOXYGEN_OUTPUT}
  COMMAND ${HALMORET_DOXYGEN} ${PROJECT_BINARY_DIR}/docs/Doxyfile
  DEPENDS ${reference_headers} ${PROJECT_BINARY_DIR}/include/halmoret/version.h
    ${PROJECT_BINARY_DIR}/docs/Doxyfile
  COMMENT "Reference documentation in ${DOXYGEN_OUTPUT}/html" VERBATIM)
add_custom_target(docs ALL DEPENDS ${DOXYGEN_OUTPUT}/html/index.html)

if(HALMORET_INSTALL)
  install(DIRECTORY ${DOXYGEN_OUTPUT}/html/ DESTINATION ${HALMORET_INSTALL_REFERENCEDIR} COMPONENT dev)
  # Registered with doc-base, so that documentation browsers list it.
  set(reference_dir ${CMAKE_INSTALL_PREFIX}/${HALMORET_INSTALL_REFERENCEDIR})
  file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/docs/libhalmoret-dev-reference CONTENT
"Document: libhalmoret-dev-reference
Title: Halmoret reference of the public headers
Author: The Halmoret developers
Abstract: The C++ and C interface a host of the Halmoret on-screen keyboard
 builds with: the component runtime, the host contract, the host kit and
 the window kit's application and event loop.
Section: Programming

Format: HTML
Index: ${reference_dir}/index.html
Files: ${reference_dir}/*.html
")
  install(FILES ${PROJECT_BINARY_DIR}/docs/libhalmoret-dev-reference DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc-base
    COMPONENT dev)
endif()
