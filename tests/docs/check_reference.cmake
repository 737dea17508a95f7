# Doxygen over the installed public headers, every warning an error:
# an undocumented public declaration (class, member, function, macro) or a
# broken documentation comment fails the test, with Doxygen's list.
#   cmake -DDOXYGEN=<doxygen> -DDOXYFILE_IN=<Doxyfile.in> -DPREFIX=<installed prefix>
#         -DWORK=<dir> -DVERSION=<version> -P check_reference.cmake
if(NOT DOXYGEN)
  message("SKIP: doxygen not found (scripts/install-deps installs it)")
  return()
endif()
set(PROJECT_VERSION ${VERSION})
set(DOXYGEN_INPUT ${PREFIX}/include/halmoret)
set(DOXYGEN_STRIP ${PREFIX}/include)
set(DOXYGEN_OUTPUT ${WORK}/reference)
set(DOXYGEN_WARN_AS_ERROR FAIL_ON_WARNINGS)
set(DOXYGEN_WARN_LOGFILE ${WORK}/warnings.log)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
configure_file(${DOXYFILE_IN} ${WORK}/Doxyfile @ONLY)
execute_process(COMMAND ${DOXYGEN} ${WORK}/Doxyfile RESULT_VARIABLE rc ERROR_VARIABLE error)
file(READ ${WORK}/warnings.log warnings)
if(NOT rc EQUAL 0 OR NOT warnings STREQUAL "")
  message(FATAL_ERROR "Doxygen (${rc}) on the installed headers:\n${warnings}${error}")
endif()
if(NOT EXISTS ${WORK}/reference/html/index.html)
  message(FATAL_ERROR "Doxygen made no reference in ${WORK}/reference/html")
endif()
message("every public declaration of ${DOXYGEN_INPUT} is documented")
