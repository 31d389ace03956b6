# What is installed where. Only the program, never the test build without
# pauses, and the texts of dokumente.cmake.
#   Windows (the zip): everything in one folder.
#   Linux: the program in bin, the man page, and README, changelog and
#   licence in the documentation folder, the example answer file in its
#   examples folder, where Debian keeps examples. The licence goes in
#   twice: as LICENSE for cmake --install (component lizenz), as the
#   copyright file (component debian) in the package, where Debian wants it
#   instead.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
if(WIN32)
  install(TARGETS tastwerk RUNTIME DESTINATION .)
  install(FILES ${TASTWERK_DOKUMENTE} DESTINATION .)
else()
  include(GNUInstallDirs)
  install(TARGETS tastwerk RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT programm)
  install(FILES README.md ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT programm)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/tastwerk.1.gz
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT programm)
  install(FILES paket/antworten.txt
          DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples COMPONENT programm)
  install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT lizenz)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/copyright
          DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT debian EXCLUDE_FROM_ALL)
endif()
