# What the arm64 and armhf toolchain files share: Debian's cross compilers
# (g++-<triplet>), the target's multiarch libraries under
# /usr/lib/<triplet>, its pkg-config, and qemu-user to run what the build
# makes (the font and text generators during the build, the test programs
# under CTest). The loader and libraries of the target come from the
# multiarch packages, so qemu needs no prefix.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${OSTREL_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${OSTREL_CROSS_TRIPLET}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${OSTREL_CROSS_TRIPLET})
set(PKG_CONFIG_EXECUTABLE ${OSTREL_CROSS_TRIPLET}-pkg-config CACHE FILEPATH "pkg-config of the target")

find_program(OSTREL_CROSS_EMULATOR ${OSTREL_CROSS_QEMU} REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${OSTREL_CROSS_EMULATOR})

# Libraries and headers of the target only: the host's under
# /usr/lib/x86_64-linux-gnu are never searched (CMAKE_LIBRARY_ARCHITECTURE);
# /usr/lib itself holds a few libraries of no triplet (RTKLIB's), which
# debian_cross_project.cmake names for the target instead.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)

# The packages whose development files cannot be installed beside the host's
# (debian_cross_project.cmake), after project().
set(CMAKE_PROJECT_ostrel_INCLUDE ${CMAKE_CURRENT_LIST_DIR}/debian_cross_project.cmake)
