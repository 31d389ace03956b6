# 32-bit ARM Linux with hardware floating point, as Raspberry Pi OS (32 bit)
# (package g++-arm-linux-gnueabihf; qemu-user runs the tests).
set(CROSS_TRIPLE arm-linux-gnueabihf)
set(CROSS_PROCESSOR arm)
set(CROSS_QEMU qemu-arm)
set(CROSS_DEB_ARCH armhf)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
