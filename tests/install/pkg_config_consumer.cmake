# Builds the consumer program with nothing but a compiler and pkg-config's
# flags for the Halmoret installed in PREFIX, as a host without CMake would,
# and runs it on the module pkg-config names; then builds and runs a C host
# of the host kit with the C compiler and the same flags.
#   cmake -DSOURCE=consumer.cpp -DC_SOURCE=c_consumer.c -DBUILD=dir -DPREFIX=dir -DLIBDIR=lib
#         -DVERSION=1.2 -DCXX=c++ -DCXX_FLAGS=flags -DCC=cc -DC_FLAGS=flags -DEXPECT=regex
#         -P pkg_config_consumer.cmake
include(${CMAKE_CURRENT_LIST_DIR}/host_build.cmake)
find_program(PKG_CONFIG pkg-config)
if(NOT PKG_CONFIG)
  message("SKIP: pkg-config is not installed (scripts/install-deps installs it)")
  return()
endif()
set(ENV{PKG_CONFIG_PATH} ${PREFIX}/${LIBDIR}/pkgconfig)
unset(ENV{PKG_CONFIG_LIBDIR})

function(pkg_config variable)
  execute_process(COMMAND ${PKG_CONFIG} ${ARGN} halmoret
    OUTPUT_VARIABLE out OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_VARIABLE err RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "pkg-config ${ARGN} halmoret: exit status ${status}\n${err}")
  endif()
  set(${variable} "${out}" PARENT_SCOPE)
endfunction()

pkg_config(version --modversion)
if(NOT version STREQUAL VERSION)
  message(FATAL_ERROR "pkg-config says Halmoret ${version}, the build is ${VERSION}")
endif()
pkg_config(cflags --cflags)
pkg_config(libs --libs)
pkg_config(libdir --variable=libdir)
pkg_config(module --variable=module)
separate_arguments(cflags UNIX_COMMAND "${cflags}")
separate_arguments(libs UNIX_COMMAND "${libs}")
separate_arguments(flags UNIX_COMMAND "${CXX_FLAGS}")

file(REMOVE_RECURSE ${BUILD})
file(MAKE_DIRECTORY ${BUILD})
run(${CXX} ${flags} -std=c++20 ${cflags} ${SOURCE} -o ${BUILD}/consumer ${libs} -Wl,-rpath,${libdir})
file(REAL_PATH ${module} module)
file(RELATIVE_PATH inside ${PREFIX} ${module})
if(inside MATCHES "^[.][.]/")
  message(FATAL_ERROR "pkg-config names the module ${module}, outside the prefix ${PREFIX}")
endif()
check_consumer(${BUILD}/consumer ${module})

separate_arguments(c_flags UNIX_COMMAND "${C_FLAGS}")
run(${CC} ${c_flags} -std=c11 ${cflags} ${C_SOURCE} -o ${BUILD}/c_consumer ${libs} -Wl,-rpath,${libdir})
execute_process(COMMAND ${BUILD}/c_consumer OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${BUILD}/c_consumer: exit status ${status}\n--- standard output\n${out}--- standard error\n${err}")
endif()
message(STATUS "${out}")
