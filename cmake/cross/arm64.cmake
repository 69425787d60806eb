# Cross-building the device program for 64-bit ARM (arm64) with Debian's
# cross compiler and multiarch libraries (scripts/deps installs them;
# scripts/cross arm64 uses this file). Programs run under qemu-user.
set(OSTREL_CROSS_TRIPLET aarch64-linux-gnu)
set(OSTREL_CROSS_QEMU qemu-aarch64)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/debian_cross.cmake)
