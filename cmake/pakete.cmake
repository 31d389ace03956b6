# Install rules and the two packages: the Debian package (cpack -G DEB in
# the Linux build folder) and the zip for Windows (the package target of the
# Windows build folder). Only the program is installed, never the test
# build without pauses.

# ---- Time stamped into the packages ---------------------------------------------
# Set when cpack runs: SOURCE_DATE_EPOCH if it is set, else the time of the
# last commit, else this fixed time (2026-12-14 00:00 UTC), so that two
# builds of one source give the same bytes.
set(TASTWERK_FESTE_ZEIT 1797206400)
configure_file(cmake/cpack_zeit.cmake.in cpack_zeit.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_BINARY_DIR}/cpack_zeit.cmake)
# Beside each package NAME.sha256 ("HASH  NAME"), which sha256sum -c reads.
set(CPACK_PACKAGE_CHECKSUM SHA256)

set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_PACKAGE_NAME tastwerk)
set(CPACK_PACKAGE_VENDOR "Die Tastwerk-Autoren")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")

if(WIN32)
  # ---- The zip for Windows ----------------------------------------------------------
  # The program, the user's part of the README as LIESMICH.txt and the
  # licence as LIZENZ.txt, both plain text with Windows line ends.
  add_custom_command(
    OUTPUT LIESMICH.txt
    COMMAND ${CMAKE_COMMAND} -DEIN=${CMAKE_CURRENT_SOURCE_DIR}/README.md
            -DAUS=${CMAKE_CURRENT_BINARY_DIR}/LIESMICH.txt
            -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/liesmich.cmake
    DEPENDS README.md cmake/liesmich.cmake
    VERBATIM)
  add_custom_command(
    OUTPUT LIZENZ.txt
    COMMAND ${CMAKE_COMMAND} -DEIN=${CMAKE_CURRENT_SOURCE_DIR}/LICENSE
            -DAUS=${CMAKE_CURRENT_BINARY_DIR}/LIZENZ.txt
            -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/crlf.cmake
    DEPENDS LICENSE cmake/crlf.cmake
    VERBATIM)
  add_custom_target(texte ALL DEPENDS LIESMICH.txt LIZENZ.txt)
  install(TARGETS tastwerk RUNTIME DESTINATION .)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/LIESMICH.txt ${CMAKE_CURRENT_BINARY_DIR}/LIZENZ.txt
          DESTINATION .)
  set(CPACK_GENERATOR ZIP)
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(CPACK_PACKAGE_FILE_NAME tastwerk-${PROJECT_VERSION}-win32)
  else()
    set(CPACK_PACKAGE_FILE_NAME tastwerk-${PROJECT_VERSION}-win64)
  endif()
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
  set(CPACK_STRIP_FILES OFF)  # the linker strips; strip would stamp a time
  set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_SOURCE_DIR}/cmake/zip_ordnen.cmake)
else()
  # ---- The Debian package -------------------------------------------------------------
  include(GNUInstallDirs)
  # The man page and the changelog, compressed as Debian wants them: gzip -9,
  # without name and time.
  configure_file(paket/tastwerk.1.in tastwerk.1 @ONLY)
  foreach(quelle ${CMAKE_CURRENT_BINARY_DIR}/tastwerk.1 ${CMAKE_CURRENT_SOURCE_DIR}/paket/changelog)
    get_filename_component(name ${quelle} NAME)
    add_custom_command(
      OUTPUT ${name}.gz
      COMMAND gzip -9nc ${quelle} > ${name}.gz
      DEPENDS ${quelle}
      VERBATIM)
    list(APPEND TASTWERK_GZ ${CMAKE_CURRENT_BINARY_DIR}/${name}.gz)
  endforeach()
  # The copyright file in Debian's machine-readable format, around the
  # licence text.
  file(READ LICENSE lizenz)
  string(REGEX REPLACE "\n$" "" lizenz "${lizenz}")
  string(REGEX REPLACE "^Copyright \\(c\\) " "" inhaber "${TASTWERK_COPYRIGHT}")
  string(REGEX REPLACE "\n\n" "\n.\n" lizenz "${lizenz}")
  string(REPLACE "\n" "\n " lizenz " ${lizenz}")
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/copyright
    "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
    "Upstream-Name: tastwerk\n"
    "Source: ${TASTWERK_HOMEPAGE}\n\n"
    "Files: *\n"
    "Copyright: ${inhaber}\n"
    "License: Expat\n"
    "${lizenz}\n")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS LICENSE)
  add_custom_target(texte ALL DEPENDS ${TASTWERK_GZ})

  install(TARGETS tastwerk RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT programm)
  install(FILES README.md ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT programm)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/tastwerk.1.gz
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT programm)
  # The licence: as LICENSE for cmake --install, as the copyright file in
  # the package, which Debian wants instead.
  install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT lizenz)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/copyright
          DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT debian EXCLUDE_FROM_ALL)
  set(CPACK_INSTALL_CMAKE_PROJECTS
      "${CMAKE_CURRENT_BINARY_DIR};tastwerk;programm;/"
      "${CMAKE_CURRENT_BINARY_DIR};tastwerk;debian;/")

  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Tastwerk <tastwerk@example.org>")
  set(CPACK_DEBIAN_PACKAGE_SECTION misc)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${TASTWERK_HOMEPAGE}")
  # Dependencies from the binary: dpkg-shlibdeps natively; for another
  # processor deb_angaben.cmake works them out.
  if(NOT CMAKE_CROSSCOMPILING)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  endif()
  set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_SOURCE_DIR}/cmake/deb_angaben.cmake)
  string(CONCAT CPACK_PACKAGE_DESCRIPTION
      "Tastwerk fragt auf der Konsole, welche Ausgaenge eines ESU-Lokdecoders\n"
      "(Licht vorne, Licht hinten, Aux 1 bis Aux 8) mit welcher Funktionstaste\n"
      "F0 bis F15 und in welchem Fahrzustand in jeder Fahrtrichtung geschaltet\n"
      "werden sollen, und nennt die Werte fuer die 36 CVs der Funktionszuordnung\n"
      "(CV 129 bis CV 234): alle, oder nur die von der Werkseinstellung\n"
      "abweichenden.\n\n"
      "Tastwerk hat keine Verbindung zum Decoder: die Werte schreibt man selbst\n"
      "mit der Zentrale oder einem Programmiergeraet. Die Antworten koennen auch\n"
      "aus einer vorbereiteten Datei kommen.")
  set(CPACK_STRIP_FILES ON)
endif()
include(CPack)
