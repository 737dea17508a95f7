# Configures, builds and runs a host's project as the host's own build would:
# against the Halmoret installed in PREFIX, or with Halmoret's tree TREE
# included by add_subdirectory. The project writes halmoret-files.txt, the
# Halmoret files it would run, the keyboard module first.
#   cmake -DSOURCE=dir -DBUILD=dir (-DPREFIX=dir | -DTREE=dir) -DGENERATOR=g -DCXX=c++
#         -DCXX_FLAGS=flags -DBUILD_TYPE=type -DEXPECT=regex -P build_consumer.cmake
include(${CMAKE_CURRENT_LIST_DIR}/host_build.cmake)
if(PREFIX)
  build_project(${SOURCE} ${BUILD} -DCMAKE_PREFIX_PATH=${PREFIX} -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF)
  check_found_in_prefix(${BUILD})
else()
  build_project(${SOURCE} ${BUILD} -DHALMORET_SOURCE_DIR=${TREE})
endif()

file(READ ${BUILD}/halmoret-files.txt files)
foreach(file ${files})
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "the package names ${file}, which does not exist")
  endif()
endforeach()
if(TREE)
  # Included by a host, Halmoret builds its libraries and module, nothing else.
  foreach(folder tests bench refhost tools)
    if(EXISTS ${BUILD}/halmoret/${folder})
      message(FATAL_ERROR "add_subdirectory configured Halmoret's ${folder}/ as well as its libraries")
    endif()
  endforeach()
endif()
list(GET files 0 module)
check_consumer(${BUILD}/consumer ${module})
