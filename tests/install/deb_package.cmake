# Builds the Debian packages from the build tree BUILD_TREE with CPack and
# unpacks them into a fresh folder (as dpkg -i would lay them out, without
# touching the system). Together they hold exactly what `cmake --install`
# installs (an install rule left out of every package fails here), each with
# its copyright file and changelog; a package that needs another of
# Halmoret's depends on it at exactly this version, the window kit on the
# Qt 6 runtime, the development files on the libraries only; the installed
# README's links lead to what is installed beside it; a host's project finds
# the package with only the libraries and the development files; then the
# checks of installed_binaries.cmake run on what they hold.
#   cmake -DBUILD_TREE=dir -DWORK=dir -DLIBDIR=lib -DMODULEDIR=lib/halmoret -DVERSION_MAJOR=1
#         -P deb_package.cmake
include(${CMAKE_CURRENT_LIST_DIR}/host_build.cmake)
foreach(tool dpkg-deb dpkg-shlibdeps file)
  find_program(found_${tool} ${tool})
  if(NOT found_${tool})
    message("SKIP: ${tool} is not installed (scripts/install-deps package installs it)")
    return()
  endif()
endforeach()

file(REMOVE_RECURSE ${WORK})
run(${CMAKE_CPACK_COMMAND} -G DEB -D CPACK_DEBIAN_COMPRESSION_TYPE=none --config ${BUILD_TREE}/CPackConfig.cmake -B ${WORK})
file(GLOB debs ${WORK}/*.deb)
if(NOT debs)
  message(FATAL_ERROR "cpack made no .deb in ${WORK}")
endif()

# field(VARIABLE DEB FIELD): a control field of a package.
function(field variable deb name)
  execute_process(COMMAND dpkg-deb -f ${deb} ${name} OUTPUT_VARIABLE value OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(${variable} "${value}" PARENT_SCOPE)
endfunction()

set(root ${WORK}/root)
set(packaged "")
foreach(deb ${debs})
  field(package ${deb} Package)
  field(version ${deb} Version)
  field(depends ${deb} Depends)
  run(dpkg-deb -x ${deb} ${root})
  foreach(file copyright changelog.Debian.gz)
    if(NOT EXISTS ${root}/usr/share/doc/${package}/${file})
      message(FATAL_ERROR "${package} has no /usr/share/doc/${package}/${file}")
    endif()
  endforeach()
  # Every dependency on a Halmoret package names this very version.
  string(REGEX MATCHALL "(lib)?halmoret[^ ,]*( [(][^)]*[)])?" own "${depends}")
  foreach(dependency ${own})
    if(NOT dependency MATCHES " [(]= ${version}[)]$")
      message(FATAL_ERROR "${package} depends on \"${dependency}\", not on exactly ${version}: Depends: ${depends}")
    endif()
  endforeach()
  # The development files need the libraries and nothing else: not the
  # keyboard, nor the programs and what they pull in.
  if(package STREQUAL "libhalmoret-dev")
    string(REGEX REPLACE " [(][^)]*[)]" "" names "${depends}")
    string(REPLACE ", " ";" names "${names}")
    foreach(name ${names})
      if(NOT name MATCHES "^libhalmoret-(automation|forms|hostkit)${VERSION_MAJOR}$")
        message(FATAL_ERROR "libhalmoret-dev depends on ${name}, which is not one of the libraries: Depends: ${depends}")
      endif()
    endforeach()
    list(APPEND libraries_and_dev ${deb})
  elseif(package MATCHES "^libhalmoret-(automation|forms|hostkit)")
    list(APPEND libraries_and_dev ${deb})
  endif()
  if(package MATCHES "^libhalmoret-forms")
    foreach(runtime libqt6core6 libqt6gui6 libqt6widgets6)
      if(NOT depends MATCHES "(^|, )${runtime}( |,|$)")
        message(FATAL_ERROR "${package} does not depend on ${runtime}: Depends: ${depends}")
      endif()
    endforeach()
  endif()
  # The registration program stays when the keyboard goes, for --prune.
  if(package STREQUAL "halmoret-register" AND depends MATCHES "halmoret-(keyboard|tools)")
    message(FATAL_ERROR "halmoret-register goes with the keyboard: Depends: ${depends}")
  endif()
  execute_process(COMMAND dpkg-deb -c ${deb} OUTPUT_VARIABLE listing)
  # The keyboard's registration goes with it, so that it comes and goes with the package.
  if(package STREQUAL "halmoret-keyboard" AND NOT listing MATCHES "/halmoret/registrations/halmoret[.]json\n")
    message(FATAL_ERROR "halmoret-keyboard holds no registration of the module:\n${listing}")
  endif()
  string(REGEX MATCHALL "[.]/usr/[^\n]*[^/\n]\n" entries "${listing}")
  foreach(entry ${entries})
    string(REGEX REPLACE "^[.]/usr/| -> .*|\n$" "" entry "${entry}")
    if(NOT entry MATCHES "^share/doc/${package}/(copyright|changelog[.]Debian[.]gz)$|^share/lintian/overrides/")
      list(APPEND packaged ${entry})
    endif()
  endforeach()
endforeach()

run(${CMAKE_COMMAND} --install ${BUILD_TREE} --prefix ${WORK}/installed)
file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE ${WORK}/installed ${WORK}/installed/*)
list(SORT installed)
list(SORT packaged)
if(NOT installed STREQUAL packaged)
  set(missing ${installed})
  list(REMOVE_ITEM missing ${packaged})
  set(extra ${packaged})
  list(REMOVE_ITEM extra ${installed})
  message(FATAL_ERROR "the packages do not hold what cmake --install installs:\n"
    "installed, in no package: ${missing}\nin a package, not installed: ${extra}")
endif()

# The installed README's links and the examples it names lead to files
# installed beside it.
set(docs ${root}/usr/share/doc/halmoret-tools)
file(READ ${docs}/README.md readme)
# Without brackets, which would hold a CMake list together.
string(REPLACE "[" "<" readme "${readme}")
string(REPLACE "]" ">" readme "${readme}")
string(REGEX MATCHALL ">\\([^)#: ]+\\)" links "${readme}")
string(REGEX MATCHALL "`(examples|refhost/examples|python/examples|docs)/[^`]*`" named "${readme}")
foreach(target ${links} ${named})
  string(REGEX REPLACE "^`|`$|^>\\(|\\)$" "" target "${target}")
  if(NOT EXISTS ${docs}/${target})
    message(FATAL_ERROR "the installed README links to or names ${target}, not installed beside it in ${docs}")
  endif()
endforeach()

# A host's project finds the package with only the libraries and the
# development files unpacked; the module and the programs are components
# it finds when their packages are there.
set(dev_root ${WORK}/dev-root)
foreach(deb ${libraries_and_dev})
  run(dpkg-deb -x ${deb} ${dev_root})
endforeach()
file(WRITE ${WORK}/dev-only/CMakeLists.txt "cmake_minimum_required(VERSION 3.25)\nproject(dev_only LANGUAGES CXX)\n"
  "find_package(Halmoret ${VERSION_MAJOR} REQUIRED)\n"
  "if(NOT TARGET Halmoret::hostkit OR NOT TARGET Halmoret::forms OR Halmoret_module_FOUND)\n"
  "  message(FATAL_ERROR \"wrong targets\")\nendif()\n")
run(${CMAKE_COMMAND} -S ${WORK}/dev-only -B ${WORK}/dev-only/build -DCMAKE_PREFIX_PATH=${dev_root}/usr)

set(PREFIX ${root}/usr)
include(${CMAKE_CURRENT_LIST_DIR}/installed_binaries.cmake)
