# End-to-end tests of the real binary under Xvfb, driven with xdotool.
find_program(XVFB_PROGRAM Xvfb)
find_program(XDOTOOL_PROGRAM xdotool)
if(XVFB_PROGRAM AND XDOTOOL_PROGRAM)
  add_test(NAME e2e_close_window
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/close_window_test.sh ${CINDER_GAME_DIR})
  set_tests_properties(e2e_close_window PROPERTIES TIMEOUT 60 RESOURCE_LOCK xserver)
endif()
