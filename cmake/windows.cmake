# The version resource and the application manifest of tastwerk.exe, made
# from the project version: Explorer's Details tab shows them, and Windows
# runs the program as the user who starts it, as a program made for
# Windows 7 to 11.
enable_language(RC)
set(BESCHREIBUNG "Tastwerk - CV-Werte fuer die Funktionszuordnung von ESU-Lokdecodern")
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(ARCHITEKTUR x86)
else()
  set(ARCHITEKTUR amd64)
endif()
set(MANIFEST ${CMAKE_CURRENT_BINARY_DIR}/tastwerk.manifest)
configure_file(paket/tastwerk.manifest.in ${MANIFEST} @ONLY)
configure_file(paket/tastwerk.rc.in tastwerk.rc @ONLY)
set(TASTWERK_RESSOURCE ${CMAKE_CURRENT_BINARY_DIR}/tastwerk.rc)
set_source_files_properties(${TASTWERK_RESSOURCE} PROPERTIES OBJECT_DEPENDS ${MANIFEST})
