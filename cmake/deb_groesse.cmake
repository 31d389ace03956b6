# Run by cpack after it has made the .deb: the package made again with
# dpkg-deb, with an Installed-Size counted as dpkg-gencontrol counts it
# (each file in KiB, rounded up; each directory 1). cpack adds up what the
# file system reports, directories included, which differs between file
# systems, so the same source would give different packages. dpkg-deb
# takes its times from SOURCE_DATE_EPOCH, which cpack_zeit.cmake has set.
foreach(paket IN LISTS CPACK_PACKAGE_FILES)
  set(baum ${CPACK_TOPLEVEL_DIRECTORY}/neu)
  file(REMOVE_RECURSE ${baum})
  execute_process(COMMAND dpkg-deb -x ${paket} ${baum} COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND dpkg-deb -e ${paket} ${baum}/DEBIAN COMMAND_ERROR_IS_FATAL ANY)
  file(GLOB_RECURSE eintraege LIST_DIRECTORIES true RELATIVE ${baum} ${baum}/*)
  set(kib 0)
  foreach(eintrag IN LISTS eintraege)
    if(eintrag MATCHES "^DEBIAN")
      continue()
    elseif(IS_DIRECTORY ${baum}/${eintrag})
      math(EXPR kib "${kib} + 1")
    else()
      file(SIZE ${baum}/${eintrag} bytes)
      math(EXPR kib "${kib} + (${bytes} + 1023) / 1024")
    endif()
  endforeach()
  file(READ ${baum}/DEBIAN/control control)
  string(REGEX REPLACE "\nInstalled-Size: [0-9]+\n" "\nInstalled-Size: ${kib}\n" control "${control}")
  file(WRITE ${baum}/DEBIAN/control "${control}")
  file(REMOVE ${paket})
  execute_process(COMMAND dpkg-deb --root-owner-group -Zgzip -b ${baum} ${paket}
                  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
endforeach()
