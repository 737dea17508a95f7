# Runs halmoret-host without a display and checks its exit status, its
# transcript against an expected file, and patterns in its output.
#   cmake -DHOST=... -DARGS=a;b -DEXIT=0 [-DEXPECTED=file -DACTUAL=file]
#         [-DSTDOUT_MATCH=re] [-DSTDERR_MATCH=re] [-DFILE_EXISTS=path] -P run_host.cmake
if(FILE_EXISTS)
  file(REMOVE ${FILE_EXISTS})
endif()
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY ${HOST} ${ARGS}
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
set(shown "exit status ${status}\n--- standard output\n${out}--- standard error\n${err}")
if(NOT status EQUAL EXIT)
  message(FATAL_ERROR "expected exit status ${EXIT}\n${shown}")
endif()
if(EXPECTED)
  file(WRITE ${ACTUAL} "${out}")
  file(READ ${EXPECTED} expected)
  if(NOT out STREQUAL expected)
    execute_process(COMMAND diff -u ${EXPECTED} ${ACTUAL} OUTPUT_VARIABLE difference)
    message(FATAL_ERROR "the transcript differs from ${EXPECTED} (got ${ACTUAL})\n${difference}\n${shown}")
  endif()
endif()
if(STDOUT_MATCH AND NOT out MATCHES "${STDOUT_MATCH}")
  message(FATAL_ERROR "standard output does not match ${STDOUT_MATCH}\n${shown}")
endif()
if(STDERR_MATCH AND NOT err MATCHES "${STDERR_MATCH}")
  message(FATAL_ERROR "standard error does not match ${STDERR_MATCH}\n${shown}")
endif()
if(NOT EXPECTED AND NOT STDOUT_MATCH AND EXIT EQUAL 2 AND NOT out STREQUAL "")
  message(FATAL_ERROR "a refused run must print no transcript\n${shown}")
endif()
if(FILE_EXISTS AND NOT EXISTS ${FILE_EXISTS})
  message(FATAL_ERROR "${FILE_EXISTS} was not written\n${shown}")
endif()
