# Run by CPack after it made the packages (CPACK_POST_BUILD_SCRIPTS), to
# finish them as Debian's own tools (dh_strip, dh_md5sums) do where CMake
# 3.25's CPack stops short. Each package is unpacked, mended and packed again:
# - its shared objects and programs lose the compiler's .comment section,
#   static libraries that section and their debug information;
# - a -dbgsym package gets files of mode 0644, md5sums relative to the root
#   (CPack lists absolute paths) and /usr/share/doc/<package>-dbgsym as a
#   link to the folder of the package it belongs to, on which it depends.
find_program(OBJCOPY objcopy REQUIRED)
find_program(STRIP strip REQUIRED)

function(run)
  execute_process(COMMAND ${ARGN} OUTPUT_QUIET RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    string(REPLACE ";" " " command "${ARGN}")
    message(FATAL_ERROR "${command} failed (${status})")
  endif()
endfunction()

foreach(deb IN LISTS CPACK_PACKAGE_FILES)
  set(root ${deb}.root)
  file(REMOVE_RECURSE ${root})
  run(dpkg-deb -R ${deb} ${root})
  execute_process(COMMAND dpkg-deb -f ${deb} Package OUTPUT_VARIABLE package OUTPUT_STRIP_TRAILING_WHITESPACE)
  file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${root} ${root}/usr/*)

  set(md5sums "")
  foreach(file IN LISTS files)
    set(path ${root}/${file})
    if(IS_SYMLINK ${path})
      continue()
    endif()
    if(package MATCHES "-dbgsym$")
      file(CHMOD ${path} FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    elseif(file MATCHES "[.]a$")
      run(${STRIP} --strip-debug --remove-section=.comment --enable-deterministic-archives ${path})
    else()
      file(READ ${path} magic LIMIT 4 HEX)
      if(magic STREQUAL "7f454c46")
        run(${OBJCOPY} --remove-section=.comment ${path})
      endif()
    endif()
    file(MD5 ${path} sum)
    string(APPEND md5sums "${sum}  ${file}\n")
  endforeach()
  file(WRITE ${root}/DEBIAN/md5sums "${md5sums}")

  if(package MATCHES "^(.*)-dbgsym$")
    file(MAKE_DIRECTORY ${root}/usr/share/doc)
    file(CREATE_LINK ${CMAKE_MATCH_1} ${root}/usr/share/doc/${package} SYMBOLIC)
  endif()
  run(dpkg-deb --root-owner-group -b ${root} ${deb})
  file(REMOVE_RECURSE ${root})
endforeach()
