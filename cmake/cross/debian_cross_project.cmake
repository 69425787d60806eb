# Included after project() in a cross build (debian_cross.cmake). A few
# development packages cannot be installed beside the host's: GDAL's, SDL2's
# and GeographicLib's are not multiarch (and GDAL's pulls in the desktop
# tools' whole stack), RTKLIB's library has no triplet folder. scripts/cross
# unpacks the target's packages into the build tree (OSTREL_CROSS_UNPACKED)
# without installing them; what the build needs of them is named here:
#   - GDAL and SDL2: their headers only. The program loads both by their
#     shared-object names (a raster map opened, a window shown), so the
#     device that installs the package gives them; under qemu neither is
#     there (GDAL's runtime is not multiarch either): the emulated suites
#     run without raster maps and headless.
#   - GeographicLib: the target's headers, and the runtime library that the
#     multiarch package libgeographiclib23 installs.
#   - RTKLIB: headers and library from the unpacked tree; the test programs
#     that link it find it there by their run path.
set(OSTREL_CROSS_UNPACKED "" CACHE PATH "The target's unpacked development packages (scripts/cross)")
set(unpacked ${OSTREL_CROSS_UNPACKED})
if(NOT IS_DIRECTORY "${unpacked}/usr/include/gdal" OR NOT IS_DIRECTORY "${unpacked}/usr/include/SDL2")
  message(FATAL_ERROR "The target's unpacked packages are missing (OSTREL_CROSS_UNPACKED=${unpacked}): "
                      "build with scripts/cross")
endif()
set(target_libs /usr/lib/${OSTREL_CROSS_TRIPLET})

file(READ_SYMLINK ${unpacked}/usr/lib/${OSTREL_CROSS_TRIPLET}/libgdal.so gdal_soname)
add_library(GDAL::GDAL SHARED IMPORTED GLOBAL)
set_target_properties(GDAL::GDAL PROPERTIES
  IMPORTED_LOCATION ${target_libs}/${gdal_soname} IMPORTED_SONAME ${gdal_soname}
  INTERFACE_INCLUDE_DIRECTORIES ${unpacked}/usr/include/gdal)
set(GDAL_DIR ${CMAKE_CURRENT_LIST_DIR}/gdal CACHE PATH "GDAL of the cross build's target" FORCE)
# PROJ's multiarch package is installed, but its configuration refuses a
# cross build: cross/proj names its library.
set(PROJ_DIR ${CMAKE_CURRENT_LIST_DIR}/proj CACHE PATH "PROJ of the cross build's target" FORCE)

add_library(PkgConfig::SDL2 INTERFACE IMPORTED GLOBAL)
set_target_properties(PkgConfig::SDL2 PROPERTIES INTERFACE_INCLUDE_DIRECTORIES
  "${unpacked}/usr/include/SDL2;${unpacked}/usr/include/${OSTREL_CROSS_TRIPLET}")

# Its link name points at the multiarch runtime library.
file(READ_SYMLINK ${unpacked}/usr/lib/${OSTREL_CROSS_TRIPLET}/libGeographicLib.so geographiclib_soname)
set(link_dir ${PROJECT_BINARY_DIR}/cross-lib)
file(MAKE_DIRECTORY ${link_dir})
file(CREATE_LINK ${target_libs}/${geographiclib_soname} ${link_dir}/libGeographicLib.so SYMBOLIC)
set(pc_dir ${PROJECT_BINARY_DIR}/cross-pkgconfig)
file(WRITE ${pc_dir}/geographiclib.pc
"Name: GeographicLib
Description: GeographicLib of the target (headers unpacked, multiarch runtime)
Version: 2
Cflags: -I${unpacked}/usr/include
Libs: -L${link_dir} -lGeographicLib
")
set(ENV{PKG_CONFIG_PATH} "${pc_dir}")

set(RTKLIB_LIBRARY ${unpacked}/usr/lib/libRTKLib.so.1 CACHE FILEPATH "RTKLIB of the target" FORCE)

# The Windows installer is the host's business.
set(OSTREL_INSTALLER_WINDOWS OFF CACHE BOOL "" FORCE)
