# Everything about how tastwerk.html is built, in one place; the toolchain
# file (emscripten.cmake) only names the compiler.
#
# - Console layer: konsole_web.cpp, with its JavaScript side web/konsole.js.
# - The page's window on the program: fenster.cpp, with web/fenster.js. The
#   page shows the program's tables through it, so it keeps no tables of
#   its own, and takes the slot values a run leaves, handed over while the
#   program still lives.
# - One file that works offline: the page (web/seite.html.in with its style
#   and the parts of its script put in at configure time), the program's
#   script and its WebAssembly all inside (SINGLE_FILE); web/modul.js keeps
#   emscripten from fetching the WebAssembly from its data: address.
# - The dialogue keeps its blocking reads and its pauses: Asyncify unwinds
#   the program while the page waits for input or time. No read and no
#   pause is reached through a function pointer, so calls through one need
#   no unwinding (IGNORE_INDIRECT: a smaller and faster program).
# - One fresh instance per run (MODULARIZE, a factory named Tastwerk): the
#   program's state is static. EXIT_RUNTIME: exit flushes the output and
#   tells the page the status.
# - No file system: standard output and error are written byte for byte by
#   web/konsole.js. No eval, so the page's content security policy can
#   forbid it.
# - Not hardened like the Linux program: the stack protector and its kin do
#   not exist for WebAssembly (the link fails on __stack_chk_guard).
# - The test page (tastwerk_ohne_pause.html, never shipped) keeps emscripten's
#   runtime assertions, which Release builds drop: there a call into an
#   instance that has ended fails the browser tests instead of passing.
if(NOT EMSCRIPTEN)
  message(FATAL_ERROR "tastwerk.html is built with emscripten (cmake/toolchain/emscripten.cmake)")
endif()
set(KONSOLE src/konsole_web.cpp)
set(FENSTER src/fenster.cpp)
set(CMAKE_EXECUTABLE_SUFFIX .html)

# The page's script in parts, each an inline script of its own, in this
# order: a part uses only the ones before it. The page carries them without
# their comment lines, which are for whoever reads web/ (a quarter of the
# parts' bytes). emcc runs the page through its JavaScript preprocessor:
# outside the style element no line of it may begin with "#".
set(WEB ${CMAKE_CURRENT_SOURCE_DIR}/web)
set(TEILE grund belegung flotte laeufe lok tabelle seite)
file(READ ${WEB}/seite.css TASTWERK_STIL)
set(TASTWERK_SKRIPTE "")
set(SEITE_QUELLEN ${WEB}/seite.html.in ${WEB}/seite.css)
foreach(teil ${TEILE})
  file(READ ${WEB}/${teil}.js inhalt)
  string(REGEX REPLACE "\n[ ]*//[^\n]*" "" inhalt "\n${inhalt}")
  string(APPEND TASTWERK_SKRIPTE "<script>${inhalt}</script>\n")
  list(APPEND SEITE_QUELLEN ${WEB}/${teil}.js)
endforeach()
configure_file(${WEB}/seite.html.in seite.html @ONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${SEITE_QUELLEN})

add_link_options(
  -sASYNCIFY -sASYNCIFY_IGNORE_INDIRECT "SHELL:-sASYNCIFY_IMPORTS=seite_lesen,seite_taste,seite_pause"
  -sSINGLE_FILE -sMODULARIZE -sEXPORT_NAME=Tastwerk -sEXIT_RUNTIME
  -sFILESYSTEM=0 -sDYNAMIC_EXECUTION=0 -sENVIRONMENT=web
  -sEXPORTED_RUNTIME_METHODS=UTF8ToString  # the tables' text for the page
  -sMINIFY_HTML=0  # it would need htmlmin, which Debian does not have
  "SHELL:--shell-file ${CMAKE_CURRENT_BINARY_DIR}/seite.html"
  "SHELL:--js-library ${WEB}/konsole.js"
  "SHELL:--js-library ${WEB}/fenster.js"
  "SHELL:--pre-js ${WEB}/modul.js")
# Every input of the page links it again: the page, its parts (through
# seite.html), the JavaScript linked in, and the step after the link.
set(SEITE_EINGABEN ${CMAKE_CURRENT_BINARY_DIR}/seite.html ${WEB}/konsole.js ${WEB}/fenster.js
                   ${WEB}/modul.js ${WEB}/richtlinie.py)

# ---- The page's content security policy: its scripts by their hashes ------------------
# web/seite.html.in's policy has a placeholder where script-src names the
# page's scripts; after each link web/richtlinie.py puts in the sha256 of
# every inline script of the linked page, so that no injected inline script
# or handler runs. The program's script carries the WebAssembly: each page
# gets its own hashes, before the package target copies tastwerk.html. A
# page the step does not understand stops the build. Deferred to the end of
# the directory: the executables do not exist yet where this file is read.
find_package(Python3 COMPONENTS Interpreter REQUIRED)
function(tastwerk_richtlinie)
  foreach(name tastwerk tastwerk_ohne_pause)
    add_custom_command(TARGET ${name} POST_BUILD
      COMMAND Python3::Interpreter ${WEB}/richtlinie.py $<TARGET_FILE:${name}>
      VERBATIM)
    set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${SEITE_EINGABEN})
  endforeach()
  target_link_options(tastwerk_ohne_pause PRIVATE -sASSERTIONS=1)
endfunction()
cmake_language(DEFER CALL tastwerk_richtlinie)
