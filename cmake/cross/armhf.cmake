# Cross-building the device program for 32-bit ARM with hardware floating
# point (armhf) with Debian's cross compiler and multiarch libraries
# (scripts/deps installs them; scripts/cross armhf uses this file). Programs
# run under qemu-user.
set(OSTREL_CROSS_TRIPLET arm-linux-gnueabihf)
set(OSTREL_CROSS_QEMU qemu-arm)
set(CMAKE_SYSTEM_PROCESSOR arm)
include(${CMAKE_CURRENT_LIST_DIR}/debian_cross.cmake)
# GCC notes at every by-value std::vector iterator that its argument passing
# changed in GCC 7.1 on 32-bit ARM; all of the program is built by the one
# compiler, so the note says nothing about it.
string(APPEND CMAKE_CXX_FLAGS_INIT " -Wno-psabi")
