# Installs the build tree BUILD_TREE into a fresh PREFIX, so that a file the
# install rules no longer produce cannot linger from an earlier run.
#   cmake -DBUILD_TREE=dir -DPREFIX=dir -P install_tree.cmake
include(${CMAKE_CURRENT_LIST_DIR}/host_build.cmake)
file(REMOVE_RECURSE ${PREFIX})
run(${CMAKE_COMMAND} --install ${BUILD_TREE} --prefix ${PREFIX})
