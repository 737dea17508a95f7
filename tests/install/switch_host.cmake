# Builds the switch host examples as installed with the development package
# (PREFIX/share/doc/libhalmoret-dev/examples/switch-host) against the
# Halmoret installed in PREFIX, and runs each selecting key One with a device
# switch, with the installed halmoret-register and module.
#   cmake -DPREFIX=dir -DBUILD=dir -DMODULEDIR=lib/halmoret -DRUNNER=tests/hostkit/run_switch_host.py
#         -DGENERATOR=g -DCXX=c++ -DCXX_FLAGS=flags -DCC=cc -DC_FLAGS=flags -DBUILD_TYPE=type -P switch_host.cmake
include(${CMAKE_CURRENT_LIST_DIR}/host_build.cmake)
build_project(${PREFIX}/share/doc/libhalmoret-dev/examples/switch-host ${BUILD}
  -DCMAKE_PREFIX_PATH=${PREFIX} -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF -DCMAKE_C_COMPILER=${CC} "-DCMAKE_C_FLAGS=${C_FLAGS}")
check_found_in_prefix(${BUILD})
foreach(example switch-host-c switch-host-cpp)
  run(/usr/bin/python3 ${RUNNER} ${PREFIX}/bin/halmoret-register ${PREFIX}/${MODULEDIR}/libhalmoret.so
    ${BUILD}/${example})
endforeach()
