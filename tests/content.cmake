# SPDX-License-Identifier: MIT
# Tests of the content generator (tools/assets); included from tests/CMakeLists.txt with the
# target cinder-assets available.

# 52 textures, 6 meshes, 8 sounds and settings.ini.
add_test(NAME content.deterministic
         COMMAND "${CMAKE_COMMAND}" "-DGENERATOR=$<TARGET_FILE:cinder-assets>"
                 "-DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/content-determinism"
                 -DEXPECTED_FILES=67
                 -P "${CMAKE_CURRENT_LIST_DIR}/../tools/assets/check_determinism.cmake")

# A folder that cannot be created is refused with a message and a failing exit code.
add_test(NAME content.unwritable_folder COMMAND cinder-assets /dev/null/game)
set_tests_properties(content.unwritable_folder PROPERTIES
                     PASS_REGULAR_EXPRESSION "/dev/null/game.*cannot create the folder")

# The parts sheet still draws from the generated parts.
if(TARGET cinder-parts-sheet)
  add_test(NAME content.parts_sheet
           COMMAND cinder-parts-sheet ${CINDER_GAME_DIR} ${CMAKE_CURRENT_BINARY_DIR}/output/parts-sheet.png)
  set_tests_properties(content.parts_sheet PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=offscreen")
endif()
