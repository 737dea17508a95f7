# Builds the Debian package from the build tree BUILD_TREE with CPack,
# unpacks it into a fresh folder (as dpkg -i would lay it out, without
# touching the system), checks that it depends on the Qt 6 runtime and runs
# the checks of installed_binaries.cmake on what it holds.
#   cmake -DBUILD_TREE=dir -DWORK=dir -DLIBDIR=lib -DMODULEDIR=lib/halmoret -DVERSION_MAJOR=1
#         -P deb_package.cmake
include(${CMAKE_CURRENT_LIST_DIR}/host_build.cmake)
foreach(tool dpkg-deb dpkg-shlibdeps)
  find_program(found_${tool} ${tool})
  if(NOT found_${tool})
    message("SKIP: ${tool} is not installed (the Debian package dpkg-dev has it)")
    return()
  endif()
endforeach()

file(REMOVE_RECURSE ${WORK})
run(${CMAKE_CPACK_COMMAND} -G DEB --config ${BUILD_TREE}/CPackConfig.cmake -B ${WORK})
file(GLOB deb ${WORK}/*.deb)
if(NOT deb)
  message(FATAL_ERROR "cpack made no .deb in ${WORK}")
endif()

execute_process(COMMAND dpkg-deb -f ${deb} Depends OUTPUT_VARIABLE depends)
foreach(runtime libqt6core6 libqt6gui6 libqt6widgets6)
  if(NOT depends MATCHES "(^|, )${runtime}( |,|$)")
    message(FATAL_ERROR "the package does not depend on ${runtime}: Depends: ${depends}")
  endif()
endforeach()

run(dpkg-deb -x ${deb} ${WORK}/root)
set(PREFIX ${WORK}/root/usr)
include(${CMAKE_CURRENT_LIST_DIR}/installed_binaries.cmake)
