# The page as a download (the package target of the web build folder):
# tastwerk-VERSION.html, the build's tastwerk.html byte for byte, and beside
# it its .sha256 ("HASH  NAME", which sha256sum -c reads). Nothing is
# installed: the file is opened as it is.
set(PAKET tastwerk-${PROJECT_VERSION}.html)
add_custom_command(
  OUTPUT ${PAKET} ${PAKET}.sha256
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:tastwerk> ${PAKET}
  COMMAND ${CMAKE_COMMAND} -E sha256sum ${PAKET} > ${PAKET}.sha256
  DEPENDS tastwerk
  VERBATIM)
add_custom_target(package DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/${PAKET}
                                  ${CMAKE_CURRENT_BINARY_DIR}/${PAKET}.sha256)
