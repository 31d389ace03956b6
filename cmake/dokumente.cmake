# The texts that go with the program, made from the sources at build time.
# Windows: the user's part of the README as LIESMICH.txt, the licence as
# LIZENZ.txt and the example answer file, plain text with Windows line ends.
# Linux: the man page and the changelog, compressed as Debian wants them
# (gzip -9, without name and time). TASTWERK_DOKUMENTE lists what is made,
# for the install rules.
set(TASTWERK_DOKUMENTE "")
if(WIN32)
  add_custom_command(
    OUTPUT LIESMICH.txt
    COMMAND ${CMAKE_COMMAND} -DEIN=${CMAKE_CURRENT_SOURCE_DIR}/README.md
            -DAUS=${CMAKE_CURRENT_BINARY_DIR}/LIESMICH.txt
            -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/skripte/liesmich.cmake
    DEPENDS README.md cmake/skripte/liesmich.cmake
    VERBATIM)
  foreach(paar LICENSE:LIZENZ.txt paket/antworten.txt:antworten.txt)
    string(REPLACE ":" ";" paar ${paar})
    list(GET paar 0 quelle)
    list(GET paar 1 name)
    add_custom_command(
      OUTPUT ${name}
      COMMAND ${CMAKE_COMMAND} -DEIN=${CMAKE_CURRENT_SOURCE_DIR}/${quelle}
              -DAUS=${CMAKE_CURRENT_BINARY_DIR}/${name}
              -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/skripte/crlf.cmake
      DEPENDS ${quelle} cmake/skripte/crlf.cmake
      VERBATIM)
  endforeach()
  list(APPEND TASTWERK_DOKUMENTE ${CMAKE_CURRENT_BINARY_DIR}/LIESMICH.txt
                                 ${CMAKE_CURRENT_BINARY_DIR}/LIZENZ.txt
                                 ${CMAKE_CURRENT_BINARY_DIR}/antworten.txt)
else()
  configure_file(paket/tastwerk.1.in tastwerk.1 @ONLY)
  foreach(quelle ${CMAKE_CURRENT_BINARY_DIR}/tastwerk.1 ${CMAKE_CURRENT_SOURCE_DIR}/paket/changelog)
    get_filename_component(name ${quelle} NAME)
    add_custom_command(
      OUTPUT ${name}.gz
      COMMAND gzip -9nc ${quelle} > ${name}.gz
      DEPENDS ${quelle}
      VERBATIM)
    list(APPEND TASTWERK_DOKUMENTE ${CMAKE_CURRENT_BINARY_DIR}/${name}.gz)
  endforeach()
endif()
add_custom_target(dokumente ALL DEPENDS ${TASTWERK_DOKUMENTE})
