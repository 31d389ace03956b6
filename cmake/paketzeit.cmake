# The time stamped into every package, and a checksum beside each.
# Set when cpack runs (paketzeit.cmake.in): SOURCE_DATE_EPOCH if it is set,
# else the time of the last commit, else this fixed time (2026-12-14 00:00
# UTC), so that two builds of one source give the same bytes.
set(TASTWERK_FESTE_ZEIT 1797206400)
configure_file(cmake/paketzeit.cmake.in paketzeit.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_BINARY_DIR}/paketzeit.cmake)
# Beside each package NAME.sha256 ("HASH  NAME"), which sha256sum -c reads.
set(CPACK_PACKAGE_CHECKSUM SHA256)

set(CPACK_PACKAGE_NAME tastwerk)
set(CPACK_PACKAGE_VENDOR "Die Tastwerk-Autoren")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
