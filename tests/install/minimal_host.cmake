# Builds examples/minimal-host against the Halmoret installed in PREFIX, as
# a host integrator would, and runs it the way its in-tree test does, with
# the installed halmoret-register and module.
#   cmake -DSOURCE=examples/minimal-host -DBUILD=dir -DPREFIX=dir -DMODULEDIR=lib/halmoret
#         -DRUNNER=tests/hostkit/run_minimal_host.cmake -DGENERATOR=g -DCXX=c++ -DCXX_FLAGS=flags
#         -DBUILD_TYPE=type -P minimal_host.cmake
include(${CMAKE_CURRENT_LIST_DIR}/host_build.cmake)
build_project(${SOURCE} ${BUILD} -DCMAKE_PREFIX_PATH=${PREFIX} -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF)
check_found_in_prefix(${BUILD})
set(REGISTER ${PREFIX}/bin/halmoret-register)
set(MODULE ${PREFIX}/${MODULEDIR}/libhalmoret.so)
set(HOST ${BUILD}/minimal-host)
include(${RUNNER})
