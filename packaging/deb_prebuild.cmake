# Run by CPack on the staged tree, before the .deb is made: the programs stripped of their
# symbols and of the sections of no use at run time, the manual pages compressed as Debian
# expects (gzip -9, no name or time stamp in the header), and the package's copyright file
# and changelog in /usr/share/doc/am-kit.
set(am_root "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
file(GLOB am_pages "${am_root}/share/man/man1/*.1")
if(NOT am_pages)
  message(FATAL_ERROR "deb_prebuild: no manual pages in ${am_root}/share/man/man1")
endif()

set(am_doc "${am_root}/share/doc/am-kit")
file(MAKE_DIRECTORY "${am_doc}")
file(COPY "${CPACK_AM_COPYRIGHT}" "${CPACK_AM_CHANGELOG}" DESTINATION "${am_doc}"
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

foreach(f IN LISTS am_pages ITEMS "${am_doc}/changelog")
  execute_process(COMMAND gzip -9nf "${f}" RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "deb_prebuild: gzip ${f}: ${rc}")
  endif()
endforeach()

file(GLOB am_programs "${am_root}/bin/*")
foreach(f IN LISTS am_programs)
  execute_process(COMMAND "${CPACK_AM_STRIP}" --remove-section=.comment --remove-section=.note
                          "${f}" RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "deb_prebuild: strip ${f}: ${rc}")
  endif()
endforeach()
