# What keeps the program's numbers, pixels and files the same on every
# machine it is built for (x86-64, arm64, armhf; docs/build.md, "Other
# architectures").

# No multiply and add fused into one rounding: aarch64 has the instruction
# and GCC fuses by default in C++, x86-64's baseline and armhf's VFPv3 do
# not, so a sum written in the source must be the sum computed everywhere.
add_compile_options(-ffp-contract=off)

# A 32-bit build reads and writes files past 2 GiB (map containers, raw
# recordings) and dates past 2038: 64-bit off_t and time_t. (A source that
# hands time_t to a library built with the 32-bit one undefines _TIME_BITS
# for itself.)
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  add_compile_definitions(_FILE_OFFSET_BITS=64 _TIME_BITS=64)
  # gpsd's client library of Debian 12 is built with the 32-bit time_t, and
  # its gps_data_t holds timespecs: the bridge reads it as that library
  # lays it out (its times stop in 2038 on a 32-bit build).
  set_source_files_properties(tools/receiver_bridge.cpp PROPERTIES COMPILE_OPTIONS -U_TIME_BITS)
endif()

# char is unsigned on ARM and signed on x86-64: every build of the program
# takes it unsigned, so that no result depends on the machine's choice, and
# the test build (Debug, every CTest entry) checks what the devices run.
add_compile_options(-funsigned-char)
