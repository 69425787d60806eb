# GDAL of the cross build's target: debian_cross_project.cmake has made
# GDAL::GDAL from the target's unpacked development package.
if(NOT TARGET GDAL::GDAL)
  set(GDAL_FOUND FALSE)
  set(GDAL_NOT_FOUND_MESSAGE "GDAL::GDAL is made by cmake/cross/debian_cross_project.cmake")
endif()
