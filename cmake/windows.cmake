# Everything about how tastwerk.exe is built, in one place; the toolchain
# files (toolchain/mingw-w64*.cmake) only name the compilers and wine.
#
# - Console layer: konsole_windows.cpp.
# - Runs on a bare Windows: linked statically, so it needs nothing but the
#   system's own DLLs (KERNEL32 and msvcrt).
# - Not hardened like the Linux program: mingw-w64's stack protector and
#   checked functions need a DLL that a bare Windows lacks.
# - No link time in the header, and stripped by the linker, so that the
#   program in the build folder is the one in the zip, byte for byte.
# - A version resource and an application manifest, made from the project
#   version: Explorer's Details tab shows them, and Windows runs the program
#   as the user who starts it, as a program made for Windows 7 to 11.
if(NOT MINGW)
  message(FATAL_ERROR "tastwerk.exe is built with mingw-w64 (cmake/toolchain/mingw-w64-i686.cmake)")
endif()
set(KONSOLE src/konsole_windows.cpp)

add_link_options(-static-libgcc -static-libstdc++ -static
                 LINKER:--no-insert-timestamp -s)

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
set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/tastwerk.rc PROPERTIES OBJECT_DEPENDS ${MANIFEST})
list(APPEND KONSOLE ${CMAKE_CURRENT_BINARY_DIR}/tastwerk.rc)
