# Checks the programs, libraries and module installed under PREFIX as the
# dynamic loader sees them, then runs halmoret-register from the prefix.
# Each finds Halmoret's libraries through a RUNPATH relative to itself
# ($ORIGIN), so the tree works wherever it is put and never reaches back into
# the build; shared libraries carry the major version in their SONAME; none
# loads QtTest, which only the tests use.
#   cmake -DPREFIX=dir -DLIBDIR=lib -DMODULEDIR=lib/halmoret -DVERSION_MAJOR=1 -P installed_binaries.cmake
include(${CMAKE_CURRENT_LIST_DIR}/host_build.cmake)
file(GLOB programs LIST_DIRECTORIES false ${PREFIX}/bin/*)
file(GLOB_RECURSE libraries LIST_DIRECTORIES false ${PREFIX}/${LIBDIR}/*.so*)
if(NOT programs OR NOT libraries)
  message(FATAL_ERROR "nothing installed under ${PREFIX}/bin or ${PREFIX}/${LIBDIR}")
endif()

foreach(file ${programs} ${libraries})
  if(IS_SYMLINK ${file})
    continue()
  endif()
  execute_process(COMMAND readelf -d ${file} OUTPUT_VARIABLE dynamic RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "readelf -d ${file} failed (${status})")
  endif()
  file(RELATIVE_PATH name ${PREFIX} ${file})

  if(NOT dynamic MATCHES "\\(RUNPATH\\)[^[]*\\[([^]]*)\\]")
    message(FATAL_ERROR "${name} has no RUNPATH:\n${dynamic}")
  endif()
  string(REPLACE ":" ";" runpath "${CMAKE_MATCH_1}")
  get_filename_component(origin ${file} DIRECTORY)
  set(search "")
  foreach(entry ${runpath})
    if(NOT entry MATCHES "^\\$ORIGIN(/|$)")
      message(FATAL_ERROR "${name} has a RUNPATH entry ${entry} that is not relative to itself ($ORIGIN)")
    endif()
    string(REPLACE "$ORIGIN" "${origin}" entry "${entry}")
    list(APPEND search ${entry})
  endforeach()

  # Each Halmoret library it needs is where its RUNPATH leads.
  string(REGEX MATCHALL "Shared library: \\[libhalmoret[^]]*\\]" needed "${dynamic}")
  foreach(library ${needed})
    string(REGEX REPLACE ".*\\[(.*)\\]" "\\1" library "${library}")
    set(found FALSE)
    foreach(folder ${search})
      if(EXISTS ${folder}/${library})
        set(found TRUE)
      endif()
    endforeach()
    if(NOT found)
      message(FATAL_ERROR "${name} needs ${library}, which its RUNPATH ${runpath} does not lead to")
    endif()
  endforeach()

  if(name MATCHES "^${LIBDIR}/(lib[^/]*[.]so)[.]")
    if(NOT dynamic MATCHES "soname: \\[${CMAKE_MATCH_1}[.]${VERSION_MAJOR}\\]")
      message(FATAL_ERROR "${name} has no SONAME ${CMAKE_MATCH_1}.${VERSION_MAJOR}:\n${dynamic}")
    endif()
  endif()
  if(dynamic MATCHES "libQt6Test")
    message(FATAL_ERROR "${name} links QtTest, which only the tests may")
  endif()
endforeach()

# The installed registration program registers the installed module and
# lists its classes.
set(module ${PREFIX}/${MODULEDIR}/libhalmoret.so)
run(${PREFIX}/bin/halmoret-register ${module})
execute_process(COMMAND ${PREFIX}/bin/halmoret-register --list OUTPUT_VARIABLE listed RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT listed MATCHES "Halmoret[.]Scannable" OR NOT listed MATCHES "library ${module}")
  message(FATAL_ERROR "halmoret-register --list (exit status ${status}) does not list the installed module:\n${listed}")
endif()

# The installed host's help says where its files are when installed: the
# documentation installed beside it (which exists) and the registry in the
# user's cache, not the build tree.
execute_process(COMMAND ${PREFIX}/bin/halmoret-host --help OUTPUT_VARIABLE help RESULT_VARIABLE status)
set(docs "")
if(help MATCHES "see ([^ \n]*/host-script[.]md)")
  set(docs ${CMAKE_MATCH_1})
endif()
if(NOT EXISTS "${docs}" OR help MATCHES "build tree" OR NOT help MATCHES "~/[.]cache/halmoret/")
  message(FATAL_ERROR "halmoret-host --help (exit status ${status}) installed under ${PREFIX} does not say where its files are:\n${help}")
endif()
