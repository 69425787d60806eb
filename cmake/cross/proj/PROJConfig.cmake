# PROJ of the cross build's target: the multiarch package's own
# configuration refuses any cross build, so its library is named here (its
# headers are the same for every architecture, in /usr/include).
if(NOT TARGET PROJ::proj)
  add_library(PROJ::proj SHARED IMPORTED GLOBAL)
  set_target_properties(PROJ::proj PROPERTIES IMPORTED_LOCATION /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/libproj.so)
endif()
set(PROJ_FOUND TRUE)
