# The check of the shared libraries' public ABI, as packaged, against the
# baseline kept in the tree, and its regeneration. tests/abi/check-packaged-abi
# runs it on the libraries unpacked from the packages `make package` made.
#
#   cmake -DMODE=check|update|reset -DBASELINE=<dir> -DWORK=<dir> -DROOTS=<root>|<root>
#         -DHEADERS=<dir> -DDEBUG_INFO=<dir> -DLIBRARIES=<so>|<so>... -DMODULE=<libhalmoret.so>
#         -DPROBE=<program> -DSUPPRESSIONS=<file> -P abi.cmake
#
# ROOTS are two folders the same packages are unpacked in; HEADERS,
# DEBUG_INFO, LIBRARIES and MODULE are paths inside them (usr/...).
#
# Each library's ABI (abidw, the types of the public headers only, read from
# the debug information of its -dbgsym package) is compared with
# <BASELINE>/<library>.abi by abidiff: any change, an addition included,
# fails the check with abidiff's report until the baseline is regenerated
# (MODE=update) in the same commit. The description is made twice, from
# each root, and the two must be the same to the byte: what the baseline
# holds depends on the libraries alone, not on where they lie, so
# regenerating it on an unchanged tree changes nothing.
# The module's RuntimeAbiVersion (its entry point halmoret_abi_version) is
# kept beside it: a change to the runtime's existing ABI, which modules
# built before would misread, fails the check and is refused by the update
# until the version is raised. MODE=reset starts a new baseline whatever
# changed: for a new SONAME, when programs and modules built before cannot
# load the libraries anyway.
string(REPLACE "|" ";" ROOTS "${ROOTS}")
string(REPLACE "|" ";" LIBRARIES "${LIBRARIES}")
list(GET ROOTS 0 root)
list(GET ROOTS 1 root_again)
set(regenerate "make abi-baseline")

find_program(ABIDW abidw)
find_program(ABIDIFF abidiff)
if(NOT ABIDW OR NOT ABIDIFF)
  message(FATAL_ERROR "abidw or abidiff not found (scripts/install-deps package installs abigail-tools)")
endif()

execute_process(COMMAND ${PROBE} ${root}/${MODULE} RESULT_VARIABLE rc OUTPUT_VARIABLE version ERROR_VARIABLE error
  OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cannot read the module's RuntimeAbiVersion: ${error}")
endif()
set(version_file ${BASELINE}/runtime_abi_version)
set(baseline_version "")
if(EXISTS ${version_file})
  file(STRINGS ${version_file} baseline_version LIMIT_COUNT 1)
endif()

# describe(LIBRARY OUT): the library's ABI as the baseline holds it. No
# locations or paths: the description changes with the ABI only, not with a
# comment above a declaration or the folder the packages are unpacked in.
function(describe root library out)
  execute_process(COMMAND ${ABIDW} --headers-dir ${root}/${HEADERS} --debug-info-dir ${root}/${DEBUG_INFO}
                          --drop-private-types --no-corpus-path --no-comp-dir-path --no-show-locs
                          --type-id-style hash --out-file ${out} ${root}/${library}
    RESULT_VARIABLE rc ERROR_VARIABLE error)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "abidw ${library} failed (${rc}): ${error}")
  endif()
endfunction()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/again)
set(reports "")
set(changed "")
set(runtime_changed "")
foreach(library IN LISTS LIBRARIES)
  get_filename_component(name ${library} NAME_WE)
  set(current ${WORK}/${name}.abi)
  describe(${root} ${library} ${current})
  describe(${root_again} ${library} ${WORK}/again/${name}.abi)
  file(SHA256 ${current} first)
  file(SHA256 ${WORK}/again/${name}.abi second)
  if(NOT first STREQUAL second)
    message(FATAL_ERROR "${name}: two descriptions of the same library differ (${current}, "
      "${WORK}/again/${name}.abi): the baseline would change with no change to the ABI")
  endif()
  set(baseline ${BASELINE}/${name}.abi)
  if(NOT EXISTS ${baseline})
    list(APPEND changed ${name})
    string(APPEND reports "${name}: no baseline yet\n")
    continue()
  endif()
  execute_process(COMMAND ${ABIDIFF} --suppressions ${SUPPRESSIONS} ${baseline} ${current}
    RESULT_VARIABLE rc OUTPUT_VARIABLE report ERROR_VARIABLE error)
  if(rc EQUAL 1 OR rc EQUAL 2 OR rc EQUAL 3)
    message(FATAL_ERROR "abidiff ${baseline} ${current} failed (${rc}): ${error}")
  endif()
  if(NOT rc EQUAL 0)
    list(APPEND changed ${name})
    string(APPEND reports "${name}:\n${report}\n")
  endif()
  # What a module built before would misread: any change to the runtime's
  # ABI but an addition.
  if(name STREQUAL "libhalmoret_automation")
    execute_process(COMMAND ${ABIDIFF} --no-added-syms --suppressions ${SUPPRESSIONS} ${baseline} ${current}
      RESULT_VARIABLE rc OUTPUT_VARIABLE report)
    if(NOT rc EQUAL 0)
      set(runtime_changed "${report}")
    endif()
  endif()
endforeach()

if(runtime_changed AND version STREQUAL baseline_version AND NOT MODE STREQUAL "reset")
  message("${runtime_changed}")
  message(FATAL_ERROR "The runtime's ABI changed (above), but RuntimeAbiVersion is still ${version}: a module "
    "built before would misread it. Raise RuntimeAbiVersion (automation/server.h), then regenerate the "
    "baseline (${regenerate}).")
endif()

if(NOT MODE STREQUAL "check")
  set(rewritten "")
  foreach(library IN LISTS LIBRARIES)
    get_filename_component(name ${library} NAME_WE)
    set(old "")
    if(EXISTS ${BASELINE}/${name}.abi)
      file(SHA256 ${BASELINE}/${name}.abi old)
    endif()
    file(SHA256 ${WORK}/${name}.abi new)
    if(NOT old STREQUAL new)
      file(COPY_FILE ${WORK}/${name}.abi ${BASELINE}/${name}.abi)
      list(APPEND rewritten ${name})
    endif()
  endforeach()
  file(WRITE ${version_file} "${version}\n")
  if(rewritten OR NOT version STREQUAL baseline_version)
    message("ABI baseline rewritten (${rewritten}; RuntimeAbiVersion ${version}); commit it with the change. "
      "Changes to the public ABI:\n${reports}")
  else()
    message("ABI baseline unchanged (RuntimeAbiVersion ${version})")
  endif()
  return()
endif()

if(changed)
  message("${reports}")
  message(FATAL_ERROR "The public ABI of the packaged libraries differs from the baseline (${changed}; abidiff's "
    "report above). If the change is meant, regenerate the baseline (${regenerate}) and commit it with the "
    "change; a change other than an addition needs a new SONAME (README, ABI and versions).")
endif()
if(NOT version STREQUAL baseline_version)
  message(FATAL_ERROR "RuntimeAbiVersion is ${version}, the baseline's ${baseline_version}: regenerate the "
    "baseline (${regenerate})")
endif()
message("ABI as the baseline (RuntimeAbiVersion ${version}): ${LIBRARIES}")
