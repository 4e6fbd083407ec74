# SPDX-License-Identifier: MIT
# End-to-end tests of the real binary under Xvfb, driven with xdotool. Each starts an X server
# of its own; the lock keeps them from loading the machine at the same time.
find_program(XVFB_PROGRAM Xvfb)
find_program(XDOTOOL_PROGRAM xdotool)
find_program(IMPORT_PROGRAM import)
if(XVFB_PROGRAM AND XDOTOOL_PROGRAM)
  add_test(NAME e2e_close_window
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/close_window_test.sh ${CINDER_GAME_DIR})
  set_tests_properties(e2e_close_window PROPERTIES TIMEOUT 60 RESOURCE_LOCK xserver)
  add_test(NAME e2e_hang_up COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/hang_up_test.sh
                               ${CINDER_GAME_DIR})
  set_tests_properties(e2e_hang_up PROPERTIES TIMEOUT 60 RESOURCE_LOCK xserver)
  add_test(NAME e2e_window_destroyed
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/window_destroyed_test.sh ${CINDER_GAME_DIR})
  set_tests_properties(e2e_window_destroyed PROPERTIES TIMEOUT 90 RESOURCE_LOCK xserver)
  add_test(NAME e2e_busy_display
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/busy_display_test.sh ${CINDER_GAME_DIR})
  set_tests_properties(e2e_busy_display PROPERTIES TIMEOUT 60 RESOURCE_LOCK xserver)
  if(IMPORT_PROGRAM)
    # Screens grabbed from the X server go to tests/output/e2e/.
    foreach(name desktop_session broken_assets save_load quit_while_key_repeats fullscreen
                 window_frame)
      add_test(NAME e2e_${name}
               COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/${name}_test.sh ${CINDER_GAME_DIR}
                       ${CMAKE_CURRENT_BINARY_DIR}/output/e2e/${name})
      set_tests_properties(e2e_${name} PROPERTIES TIMEOUT 120 RESOURCE_LOCK xserver)
    endforeach()
    # Two runs of the game, one after the other.
    set_tests_properties(e2e_save_load PROPERTIES TIMEOUT 240)
    # cmake --install of this build into a temporary prefix, then the installed game.
    add_test(NAME e2e_install
             COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/install_test.sh ${CMAKE_BINARY_DIR}
                     ${CMAKE_CURRENT_BINARY_DIR}/output/e2e/install)
    set_tests_properties(e2e_install PROPERTIES TIMEOUT 180 RESOURCE_LOCK xserver)
  endif()
endif()
if(XVFB_PROGRAM AND XDOTOOL_PROGRAM)
  # Counts the frames the real binary presents, preloaded by the frame-limit test.
  add_library(cinder_swap_counter MODULE ${CMAKE_CURRENT_SOURCE_DIR}/e2e/support/swap_counter.c)
  target_link_libraries(cinder_swap_counter PRIVATE ${CMAKE_DL_LIBS})
  add_test(NAME e2e_frame_limit
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/frame_limit_test.sh ${CINDER_GAME_DIR}
                   $<TARGET_FILE:cinder_swap_counter>)
  set_tests_properties(e2e_frame_limit PROPERTIES TIMEOUT 120 RESOURCE_LOCK xserver)
  add_test(NAME e2e_fullscreen_key
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/fullscreen_key_test.sh ${CINDER_GAME_DIR}
                   ${CMAKE_CURRENT_BINARY_DIR}/output/e2e/fullscreen_key)
  set_tests_properties(e2e_fullscreen_key PROPERTIES TIMEOUT 120 RESOURCE_LOCK xserver)
endif()
# No display at all: needs nothing but the binary.
add_test(NAME e2e_no_display
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/no_display_test.sh ${CINDER_GAME_DIR})
set_tests_properties(e2e_no_display PROPERTIES TIMEOUT 60)
if(NOT XVFB_PROGRAM OR NOT XDOTOOL_PROGRAM)
  message(WARNING "cannot run: the end-to-end tests (tests/e2e) need Xvfb and xdotool")
elseif(NOT IMPORT_PROGRAM)
  message(WARNING "cannot run: e2e_desktop_session and e2e_broken_assets need ImageMagick's import")
endif()
