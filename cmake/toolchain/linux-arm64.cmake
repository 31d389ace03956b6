# 64-bit ARM Linux, as Raspberry Pi OS (64 bit) (package g++-aarch64-linux-gnu;
# qemu-user runs the tests).
set(CROSS_TRIPLE aarch64-linux-gnu)
set(CROSS_PROCESSOR aarch64)
set(CROSS_QEMU qemu-aarch64)
set(CROSS_DEB_ARCH arm64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
