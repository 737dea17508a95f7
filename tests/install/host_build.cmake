# The steps of building and running a host's project, shared by the install
# tests' scripts.

# check_consumer(PROGRAM MODULE): runs the consumer program on the keyboard
# module and fails the test unless it prints EXPECT (a regular expression).
function(check_consumer program module)
  execute_process(COMMAND ${program} ${module}
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT out MATCHES "${EXPECT}")
    message(FATAL_ERROR "${program} ${module}: exit status ${status}, expected output matching\n${EXPECT}\n"
      "--- standard output\n${out}--- standard error\n${err}")
  endif()
  message(STATUS "${out}")
endfunction()

# run(COMMAND...): runs a step of the build, failing the test with its output.
function(run)
  execute_process(COMMAND ${ARGN} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    string(REPLACE ";" " " shown "${ARGN}")
    message(FATAL_ERROR "${shown}: exit status ${status}\n--- standard output\n${out}--- standard error\n${err}")
  endif()
endfunction()

# build_project(SOURCE BUILD configure-args...): configures and builds a
# host's project in a fresh BUILD folder, with the compiler, flags and build
# type of the tree under test (GENERATOR, CXX, CXX_FLAGS, BUILD_TYPE).
function(build_project source build)
  file(REMOVE_RECURSE ${build})
  run(${CMAKE_COMMAND} -S ${source} -B ${build} -G ${GENERATOR} -DCMAKE_CXX_COMPILER=${CXX}
    "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}" -DCMAKE_BUILD_TYPE=${BUILD_TYPE} ${ARGN})
  # The build tool's own parallelism (ninja: a job per core and two more), at
  # a low priority: the tests that run beside it and wait on a real clock
  # (an X server, a scan interval) keep their share of the machine.
  run(nice -n 10 ${CMAKE_COMMAND} --build ${build} --parallel)
endfunction()

# check_found_in_prefix(BUILD): find_package in the project built in BUILD
# found the Halmoret of PREFIX, not one installed elsewhere.
function(check_found_in_prefix build)
  file(STRINGS ${build}/CMakeCache.txt found REGEX "^Halmoret_DIR:")
  string(REGEX REPLACE "^[^=]*=" "" found "${found}")
  file(RELATIVE_PATH inside ${PREFIX} "${found}")
  if(NOT found OR inside MATCHES "^[.][.]/")
    message(FATAL_ERROR "find_package found Halmoret in \"${found}\", not in the prefix ${PREFIX}")
  endif()
endfunction()
