# Helpers that turn the folder layout into libraries.

# The platform's libraries are collected in the global property
# OSTREL_PLATFORM_LIBRARIES (they are linked as one group).

# ostrel_sources(VAR FOLDER): every .cpp in FOLDER and its subfolders, except
# those under a subfolder with a CMakeLists.txt of its own (a generator or a
# separately built part).
function(ostrel_sources var folder)
  set(root ${PROJECT_SOURCE_DIR}/${folder})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${root}/*.cpp)
  file(GLOB_RECURSE own_builds CONFIGURE_DEPENDS ${root}/*/CMakeLists.txt)
  foreach(own ${own_builds})
    get_filename_component(own_dir ${own} DIRECTORY)
    list(FILTER sources EXCLUDE REGEX "^${own_dir}/")
  endforeach()
  set(${var} ${sources} PARENT_SCOPE)
endfunction()

# ostrel_add_library(NAME FOLDER): a static library ostrel_NAME of every .cpp in
# FOLDER and its capability subfolders (the program's entry, app/main.cpp,
# is the executable's own). A folder without sources yet adds nothing.
function(ostrel_add_library name folder)
  ostrel_sources(sources ${folder})
  list(FILTER sources EXCLUDE REGEX "^${PROJECT_SOURCE_DIR}/app/main\\.cpp$")
  if(NOT sources)
    return()
  endif()
  add_library(ostrel_${name} STATIC ${sources})
  target_include_directories(ostrel_${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  target_link_libraries(ostrel_${name} PUBLIC Threads::Threads)
  if(name MATCHES "^platform_")
    set_property(GLOBAL APPEND PROPERTY OSTREL_PLATFORM_LIBRARIES ostrel_${name})
  endif()
endfunction()

# ostrel_add_test_suite(FOLDER): tests/FOLDER/*.cpp and its subfolders as
# test_NAME, labelled NAME, where NAME is FOLDER with "/" turned into "_".
function(ostrel_add_test_suite folder)
  ostrel_sources(sources tests/${folder})
  if(NOT sources)
    return()
  endif()
  string(REPLACE "/" "_" name ${folder})
  # Every test starts with the program's hooks installed (tests/hooks).
  add_executable(test_${name} ${sources} ${PROJECT_SOURCE_DIR}/tests/hooks/hooks_per_test.cpp)
  target_link_libraries(test_${name} PRIVATE ostrel_test_support ostrel_program GTest::gtest GTest::gmock GTest::gtest_main)
  # The whole-program suite's tests run one per process: they mostly wait
  # for the program they start.
  set(per_test FALSE)
  if(name STREQUAL "app")
    set(per_test TRUE)
  endif()
  ostrel_discover_test_batches(test_${name} ${name} ${per_test})
endfunction()

# ostrel_discover_test_batches(TARGET LABEL PER_TEST): before CTest runs,
# TARGET's GoogleTest suites become CTest tests, one per suite (one per test
# when PER_TEST is true), labelled LABEL (see cmake/ostrel_test_batches.cmake).
# The list is made again when the program is newer than it.
function(ostrel_discover_test_batches target label per_test)
  set(list_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_batches.cmake")
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake")
  file(GENERATE OUTPUT "${include_file}" CONTENT
"set(exe [==[$<TARGET_FILE:${target}>]==])
set(out [==[${list_file}]==])
set(label [==[${label}]==])
set(workdir [==[${PROJECT_BINARY_DIR}]==])
set(per_test ${per_test})
if(NOT EXISTS \"\${out}\" OR \"\${exe}\" IS_NEWER_THAN \"\${out}\"
   OR \"\${CMAKE_CURRENT_LIST_FILE}\" IS_NEWER_THAN \"\${out}\"
   OR [==[${PROJECT_SOURCE_DIR}/cmake/ostrel_test_batches.cmake]==] IS_NEWER_THAN \"\${out}\")
  include([==[${PROJECT_SOURCE_DIR}/cmake/ostrel_test_batches.cmake]==])
endif()
include(\"\${out}\")
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()

# ostrel_write_link_graph(FILE): every target of the build with its type, its
# sources and what it links (LINK_LIBRARIES and INTERFACE_LINK_LIBRARIES as
# target_link_libraries left them), written as JSON for the layering test,
# which holds the link graph to docs/layout.md. Call it once, at the end of
# the top-level CMakeLists.txt, when every target is made.
function(ostrel_collect_targets var dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    ostrel_collect_targets(sub_targets ${sub})
    list(APPEND targets ${sub_targets})
  endforeach()
  set(${var} ${targets} PARENT_SCOPE)
endfunction()

function(ostrel_json_list var)
  set(items "")
  foreach(item IN LISTS ARGN)
    string(REPLACE "\\" "\\\\" item "${item}")
    string(REPLACE "\"" "\\\"" item "${item}")
    list(APPEND items "\"${item}\"")
  endforeach()
  list(JOIN items ", " joined)
  set(${var} "[${joined}]" PARENT_SCOPE)
endfunction()

function(ostrel_write_link_graph file)
  ostrel_collect_targets(targets ${PROJECT_SOURCE_DIR})
  set(entries "")
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "UTILITY" OR type STREQUAL "GLOBAL_TARGET")
      continue()
    endif()
    get_target_property(dir ${target} SOURCE_DIR)
    foreach(property SOURCES LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
      get_target_property(value ${target} ${property})
      if(NOT value)
        set(value "")
      endif()
      ostrel_json_list(${property} ${value})
    endforeach()
    string(REPLACE "\\" "\\\\" dir "${dir}")
    string(REPLACE "\"" "\\\"" dir "${dir}")
    list(APPEND entries "    \"${target}\": {\"type\": \"${type}\", \"source_dir\": \"${dir}\",\n      \"sources\": ${SOURCES},\n      \"links\": ${LINK_LIBRARIES},\n      \"interface\": ${INTERFACE_LINK_LIBRARIES}}")
  endforeach()
  list(JOIN entries ",\n" body)
  file(WRITE ${file} "{\n  \"targets\": {\n${body}\n  }\n}\n")
endfunction()
