# vorn_area(<name> TIER <n>[.<m>] [THREADED] [USES <area>...] [LINKS <library>...] [LIBRARY <target>])
#
# Declares the area of the current folder: the one line that an area needs besides its folders. TIER places it on the
# map of docs/architecture.md, at a tier or at a sub-tier of one, which lies above the tier and below the next; an area
# may include the headers of the areas that USES names, from its own tier or below. THREADED says that its tests start
# threads, so that they also run under ThreadSanitizer. The sources below the folder are compiled into libvornmod,
# unless the area is a LIBRARY of its own that the folder builds.
# scripts/areas.py reads these lines for ./dev and scripts/check_layers.py.
function(vorn_area name)
  cmake_parse_arguments(PARSE_ARGV 1 AREA "THREADED" "TIER;LIBRARY" "USES;LINKS")
  if(NOT AREA_TIER MATCHES "^[0-9](\\.[0-9])?$")
    message(FATAL_ERROR "vorn_area(${name}): give the tier of the area, as in TIER 3 or TIER 5.2")
  endif()
  if(AREA_LIBRARY OR AREA_UNPARSED_ARGUMENTS)
    if(AREA_UNPARSED_ARGUMENTS)
      message(FATAL_ERROR "vorn_area(${name}): unknown arguments ${AREA_UNPARSED_ARGUMENTS}")
    endif()
    return()
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS *.cpp)
  if(NOT sources)
    return()
  endif()
  add_library(vorn_${name} OBJECT ${sources})
  target_include_directories(vorn_${name} PRIVATE ${PROJECT_SOURCE_DIR}/include ${PROJECT_SOURCE_DIR}/src)
  target_compile_definitions(vorn_${name} PRIVATE VORN_VERSION="${PROJECT_VERSION}")
  target_link_libraries(vorn_${name} PRIVATE ${AREA_LINKS})
  target_link_libraries(vornmod PRIVATE $<BUILD_INTERFACE:vorn_${name}>)
endfunction()

# Adds every folder of src/ whose CMakeLists.txt declares an area, tier by tier (a tier before its sub-tiers) and by
# name within a tier. Static initialisers run in this order, so `module`, which starts the library from its last
# static, comes last.
function(vorn_add_areas)
  file(GLOB lists RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  set(keys)
  foreach(list ${lists})
    file(READ ${list} text)
    string(REGEX MATCH "vorn_area\\(([a-z_]+)[^)]*[ \n]TIER[ \n]+([0-9](\\.[0-9])?)[ \n)]" declaration "${text}")
    get_filename_component(folder ${list} DIRECTORY)
    if(NOT declaration OR NOT CMAKE_MATCH_1 STREQUAL folder)
      message(FATAL_ERROR "src/${list}: declare the area with vorn_area(${folder} TIER <n>[.<m>] ...)")
    endif()
    # A space sorts before the dot, so 5 comes before 5.1.
    list(APPEND keys "${CMAKE_MATCH_2} ${folder}")
  endforeach()
  list(SORT keys)
  foreach(key ${keys})
    string(REGEX REPLACE "^[0-9.]+ " "" folder "${key}")
    add_subdirectory(${folder})
  endforeach()
endfunction()
