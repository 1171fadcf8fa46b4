# vorn_area(<name> [USES <area>...] [LINKS <library>...])
#
# Compiles the sources below the current folder into libvornmod. USES names the areas whose headers this one may
# include; scripts/check_layers.py reads it from the CMakeLists.txt and enforces it.
function(vorn_area name)
  cmake_parse_arguments(PARSE_ARGV 1 AREA "" "" "USES;LINKS")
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
