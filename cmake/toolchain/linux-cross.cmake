# Cross build for Linux on another processor with Debian's cross compilers;
# included by the toolchain file of each processor, which sets CROSS_TRIPLE,
# CROSS_PROCESSOR, CROSS_QEMU and CROSS_DEB_ARCH (the package's Debian
# architecture, which cmake/paket_deb.cmake uses and checks) first.
# qemu-user runs the program, so ctest can run its tests here.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${CROSS_PROCESSOR})

set(CMAKE_C_COMPILER ${CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${CROSS_TRIPLE}-g++)
set(CMAKE_STRIP ${CROSS_TRIPLE}-strip)

set(CMAKE_FIND_ROOT_PATH /usr/${CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

set(CMAKE_CROSSCOMPILING_EMULATOR ${CROSS_QEMU} -L /usr/${CROSS_TRIPLE})
