# Registers the keyboard module into the registry HALMORET_REGISTRY names,
# runs the minimal host example and checks that its hub heard the keyboard
# register and the press, both with the one identity.
#   cmake -DREGISTER=halmoret-register -DMODULE=libhalmoret.so -DHOST=minimal-host -P run_minimal_host.cmake
execute_process(COMMAND ${REGISTER} ${MODULE} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cannot register ${MODULE}: exit status ${status}\n${out}${err}")
endif()
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen ${HOST}
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(shown "exit status ${status}\n--- standard output\n${out}--- standard error\n${err}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the minimal host failed\n${shown}")
endif()
if(NOT out MATCHES "^hub heard VKInit ({[0-9A-F-]+})\nhub heard VKPressed ({[0-9A-F-]+})\n$"
   OR NOT CMAKE_MATCH_1 STREQUAL CMAKE_MATCH_2)
  message(FATAL_ERROR "the hub heard something else than VKInit and VKPressed of one keyboard\n${shown}")
endif()
