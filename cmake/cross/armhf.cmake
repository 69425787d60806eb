# Cross-building the device program for 32-bit ARM with hardware floating
# point (armhf) with Debian's cross compiler and multiarch libraries
# (scripts/deps installs them; scripts/cross armhf uses this file). Programs
# run under qemu-user.
set(OSTREL_CROSS_TRIPLET arm-linux-gnueabihf)
set(OSTREL_CROSS_QEMU qemu-arm)
set(CMAKE_SYSTEM_PROCESSOR arm)
include(${CMAKE_CURRENT_LIST_DIR}/debian_cross.cmake)
