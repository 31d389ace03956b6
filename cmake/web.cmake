# Everything about how tastwerk.html is built, in one place; the toolchain
# file (emscripten.cmake) only names the compiler.
#
# - Console layer: konsole_web.cpp, with its JavaScript side web/konsole.js.
# - One file that works offline: the page (web/seite.html.in with its style
#   and script put in at configure time), the program's script and its
#   WebAssembly all inside (SINGLE_FILE); web/modul.js keeps emscripten
#   from fetching the WebAssembly from its data: address.
# - The page shows the program's tables and a run's slot values through
#   tafel_web.cpp, so it keeps no tables of its own.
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
if(NOT EMSCRIPTEN)
  message(FATAL_ERROR "tastwerk.html is built with emscripten (cmake/toolchain/emscripten.cmake)")
endif()
# The page's window on the tables and on a run's slot values: tafel_web.cpp.
set(KONSOLE src/konsole_web.cpp src/tafel_web.cpp)
set(CMAKE_EXECUTABLE_SUFFIX .html)

# emcc runs the page through its JavaScript preprocessor: outside the
# style element no line of it may begin with "#".
set(WEB ${CMAKE_CURRENT_SOURCE_DIR}/web)
file(READ ${WEB}/seite.css TASTWERK_STIL)
file(READ ${WEB}/seite.js TASTWERK_SKRIPT)
configure_file(${WEB}/seite.html.in seite.html @ONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${WEB}/seite.css ${WEB}/seite.js)

add_link_options(
  -sASYNCIFY -sASYNCIFY_IGNORE_INDIRECT "SHELL:-sASYNCIFY_IMPORTS=seite_lesen,seite_taste,seite_pause"
  -sSINGLE_FILE -sMODULARIZE -sEXPORT_NAME=Tastwerk -sEXIT_RUNTIME
  -sFILESYSTEM=0 -sDYNAMIC_EXECUTION=0 -sENVIRONMENT=web
  -sEXPORTED_RUNTIME_METHODS=UTF8ToString  # the tables' text for the page
  -sMINIFY_HTML=0  # it would need htmlmin, which Debian does not have
  "SHELL:--shell-file ${CMAKE_CURRENT_BINARY_DIR}/seite.html"
  "SHELL:--js-library ${WEB}/konsole.js"
  "SHELL:--pre-js ${WEB}/modul.js")
# A changed page relinks the program: the console layer depends on it.
set_source_files_properties(src/konsole_web.cpp PROPERTIES OBJECT_DEPENDS
  "${CMAKE_CURRENT_BINARY_DIR}/seite.html;${WEB}/konsole.js;${WEB}/modul.js")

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
    # A changed step links the page again, and so runs again.
    set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${WEB}/richtlinie.py)
  endforeach()
endfunction()
cmake_language(DEFER CALL tastwerk_richtlinie)
