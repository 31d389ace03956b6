# 64-bit Windows (package g++-mingw-w64-x86-64).
set(MINGW_ARCH x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)

# The 64-bit program runs here under wine64, so ctest can run its tests.
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/lib/wine/wine64)
