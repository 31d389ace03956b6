# The Debian package (cpack -G DEB in a Linux build folder), made again by
# deb_neu_packen.cmake with its control file mended.
include(cmake/copyright.cmake)
set(CPACK_INSTALL_CMAKE_PROJECTS
    "${CMAKE_CURRENT_BINARY_DIR};tastwerk;programm;/"
    "${CMAKE_CURRENT_BINARY_DIR};tastwerk;debian;/")

set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Tastwerk <tastwerk@example.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${TASTWERK_HOMEPAGE}")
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
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_SOURCE_DIR}/cmake/skripte/deb_neu_packen.cmake)

# ---- Architecture and dependencies ------------------------------------------------
# Natively cpack asks dpkg for the architecture and dpkg-shlibdeps for the
# dependencies. For another processor the toolchain file names the Debian
# architecture (armhf and armel cannot be told apart by the processor's
# name); it must be the one of the compiler's multiarch tuple, so that no
# armhf program lands in an arm64 package. deb_neu_packen.cmake then works
# out the dependency.
if(CMAKE_CROSSCOMPILING)
  set(architektur_aarch64-linux-gnu arm64)
  set(architektur_arm-linux-gnueabihf armhf)
  set(architektur_arm-linux-gnueabi armel)
  set(architektur_x86_64-linux-gnu amd64)
  set(architektur_i386-linux-gnu i386)
  set(erwartet "${architektur_${CMAKE_LIBRARY_ARCHITECTURE}}")
  if(NOT CROSS_DEB_ARCH)
    message(FATAL_ERROR "The toolchain file names no Debian architecture (CROSS_DEB_ARCH).")
  elseif(NOT CROSS_DEB_ARCH STREQUAL erwartet)
    message(FATAL_ERROR "The toolchain file names the Debian architecture '${CROSS_DEB_ARCH}', "
                        "but the compiler builds for '${CMAKE_LIBRARY_ARCHITECTURE}' ('${erwartet}').")
  endif()
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${CROSS_DEB_ARCH})
else()
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()
