# SPDX-License-Identifier: MIT
# One library per layer, lowest first; each links only the layers below it (docs/ARCHITECTURE.md,
# "Layers"). Beside each layer's static library the build links the same objects once more as a
# shared library with no undefined symbols allowed, against the layers below only: a call or a
# global that reaches a layer above fails there, at build time. (The sanitizer and fuzz builds,
# whose runtimes are linked into executables only, leave that check out, and so does a build
# without the tests: a player's or a packager's.)
if(DEFINED BUILD_TESTING AND NOT BUILD_TESTING)
  set(cinder_link_check_default OFF)
else()
  set(cinder_link_check_default ON)
endif()
option(CINDER_LINK_CHECK "Check at link time that every layer uses only the layers below it"
       ${cinder_link_check_default})
if(CINDER_SANITIZE OR CINDER_FUZZ)
  set(CINDER_LINK_CHECK OFF)
endif()
if(CINDER_LINK_CHECK)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
endif()
set(CINDER_LAYERS "")
# The folder the layers' folders are in.
if(NOT DEFINED CINDER_LAYER_ROOT)
  set(CINDER_LAYER_ROOT ${CMAKE_SOURCE_DIR}/src)
endif()

# cinder_layer(NAME FOLDER folder | SOURCES file... [EXCLUDE file...] [BELOW layer...]
#              [LIBS library...]):
# a static library of src/FOLDER/*.cpp (without the EXCLUDE files) or of the SOURCES given
# (relative to src/), that links the layers BELOW and the outside LIBS, and its link check.
function(cinder_layer name)
  cmake_parse_arguments(PARSE_ARGV 1 L "" "FOLDER" "SOURCES;EXCLUDE;BELOW;LIBS")
  if(L_FOLDER)
    file(GLOB sources CONFIGURE_DEPENDS ${CINDER_LAYER_ROOT}/${L_FOLDER}/*.cpp)
  endif()
  foreach(file ${L_EXCLUDE})
    list(REMOVE_ITEM sources ${CINDER_LAYER_ROOT}/${L_FOLDER}/${file})
  endforeach()
  foreach(file ${L_SOURCES})
    list(APPEND sources ${CINDER_LAYER_ROOT}/${file})
  endforeach()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CINDER_LAYER_ROOT})
  target_link_libraries(${name} PUBLIC ${L_BELOW} ${L_LIBS})
  if(CINDER_LINK_CHECK)
    set(below_checks "")
    foreach(layer ${L_BELOW})
      list(APPEND below_checks ${layer}_link_check)
    endforeach()
    add_library(${name}_link_check SHARED $<TARGET_OBJECTS:${name}>)
    target_link_libraries(${name}_link_check PUBLIC ${below_checks} ${L_LIBS})
    target_link_options(${name}_link_check PRIVATE -Wl,--no-undefined)
    set_target_properties(${name}_link_check PROPERTIES LIBRARY_OUTPUT_DIRECTORY
                          ${CMAKE_BINARY_DIR}/link_check)
  endif()
  set(CINDER_LAYERS ${CINDER_LAYERS} ${name} PARENT_SCOPE)
endfunction()
