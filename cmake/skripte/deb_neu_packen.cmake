# Run by cpack after it has made the .deb: the package made again with
# dpkg-deb, its control file mended in two places.
# - Installed-Size, counted as dpkg-gencontrol counts it (each file in KiB,
#   rounded up; each directory 1). cpack adds up what the file system
#   reports, directories included, which differs between file systems, so
#   the same source would give different packages.
# - Depends, for a package for another processor, where dpkg-shlibdeps
#   finds no package data for the cross libraries: the program needs only
#   the C library (checked here), so it depends on libc6 of the newest
#   GLIBC symbol version it uses, which is what dpkg-shlibdeps gives natively.
# dpkg-deb takes its times from SOURCE_DATE_EPOCH, which paketzeit.cmake
# has set.
function(libc_bedarf programm ergebnis)
  execute_process(COMMAND readelf -d -V ${programm} OUTPUT_VARIABLE elf COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX MATCHALL "Shared library: \\[[^]]+\\]" noetig "${elf}")
  foreach(bibliothek IN LISTS noetig)
    if(NOT bibliothek MATCHES "\\[(libc\\.so\\.6|ld-linux[^]]*)\\]")
      message(FATAL_ERROR "deb_neu_packen: ${programm} needs more than the C library: ${bibliothek}")
    endif()
  endforeach()
  string(REGEX MATCHALL "GLIBC_[0-9.]+" versionen "${elf}")
  list(TRANSFORM versionen REPLACE "GLIBC_" "")
  list(SORT versionen COMPARE NATURAL ORDER DESCENDING)
  list(GET versionen 0 neueste)
  set(${ergebnis} "libc6 (>= ${neueste})" PARENT_SCOPE)
endfunction()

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
  if(NOT control MATCHES "\nDepends: ")
    libc_bedarf(${baum}/usr/bin/tastwerk depends)
    string(REPLACE "\nDescription: " "\nDepends: ${depends}\nDescription: " control "${control}")
  endif()
  file(WRITE ${baum}/DEBIAN/control "${control}")
  file(REMOVE ${paket})
  execute_process(COMMAND dpkg-deb --root-owner-group -Zgzip -b ${baum} ${paket}
                  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
endforeach()
