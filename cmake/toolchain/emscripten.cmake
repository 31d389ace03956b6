# The web build (tastwerk.html) with Debian's emscripten (package
# emscripten): cmake -S . -B build-web --toolchain cmake/toolchain/emscripten.cmake
#
# emcc minifies the program's JavaScript with node and the parser acorn,
# which Debian installs in /usr/share/nodejs. Debian's own node looks there
# by itself, another node (as from nodesource) only with NODE_PATH set: so
# every compile and link runs with it, whatever the shell has.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
set(CMAKE_CXX_COMPILER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
set(CMAKE_CXX_LINKER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
