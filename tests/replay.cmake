# SPDX-License-Identifier: MIT
# Replay scripts through cinder-replay. They run in a game folder of their own: the generated
# content linked in, and the tests' settings (tests/support/settings.ini: the 1024 x 768 the
# scripts' pixels assume, no log), so tests running side by side share it without writing to it.
if(TARGET cinder-replay)
  set(CINDER_REPLAYS ${CMAKE_CURRENT_SOURCE_DIR}/data/replays)
  set(CINDER_REPLAY_OUT ${CMAKE_CURRENT_BINARY_DIR}/output/replay)
  set(CINDER_REPLAY_ENV "SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy")
  set(CINDER_REPLAY_GAME ${CMAKE_CURRENT_BINARY_DIR}/replay-game)
  file(MAKE_DIRECTORY ${CINDER_REPLAY_GAME})
  foreach(content Models Materials Sounds)
    if(NOT IS_SYMLINK ${CINDER_REPLAY_GAME}/${content})
      file(CREATE_LINK ${CINDER_GAME_DIR}/${content} ${CINDER_REPLAY_GAME}/${content} SYMBOLIC)
    endif()
  endforeach()
  configure_file(${CMAKE_CURRENT_SOURCE_DIR}/support/settings.ini ${CINDER_REPLAY_GAME}/settings.ini
                 COPYONLY)

  add_test(NAME replay.pause
           COMMAND cinder-replay ${CINDER_REPLAYS}/pause.replay --device recording
                   --out ${CINDER_REPLAY_OUT}/pause
           WORKING_DIRECTORY ${CINDER_REPLAY_GAME})
  set_tests_properties(replay.pause PROPERTIES ENVIRONMENT "${CINDER_REPLAY_ENV}")

  add_test(NAME replay.round
           COMMAND cinder-replay ${CINDER_REPLAYS}/round.replay --device recording
                   --out ${CINDER_REPLAY_OUT}/round
           WORKING_DIRECTORY ${CINDER_REPLAY_GAME})
  set_tests_properties(replay.round PROPERTIES ENVIRONMENT "${CINDER_REPLAY_ENV}")
  add_test(NAME replay.bad_script
           COMMAND ${CMAKE_COMMAND} "-DCOMMAND=$<TARGET_FILE:cinder-replay>;${CINDER_REPLAYS}/bad.replay"
                   -DWORKDIR=${CINDER_REPLAY_GAME}
                   "-DEXPECT=bad.replay:3: unknown command 'wiat'.*bad.replay:4: .*NOSUCHKEY.*bad.replay:5: .*closing quote"
                   -P ${CMAKE_SOURCE_DIR}/tools/replay/expect_failure.cmake)

  add_test(NAME replay.unmet_expectation
           COMMAND ${CMAKE_COMMAND} "-DCOMMAND=$<TARGET_FILE:cinder-replay>;${CINDER_REPLAYS}/unmet.replay"
                   -DWORKDIR=${CINDER_REPLAY_GAME}
                   "-DEXPECT=unmet.replay:3: expected pauseOpen=true, found false"
                   -P ${CMAKE_SOURCE_DIR}/tools/replay/expect_failure.cmake)

  add_test(NAME replay.missing_script
           COMMAND ${CMAKE_COMMAND} "-DCOMMAND=$<TARGET_FILE:cinder-replay>;${CINDER_REPLAYS}/none.replay"
                   -DWORKDIR=${CINDER_REPLAY_GAME}
                   "-DEXPECT=none.replay: cannot read the replay script"
                   -P ${CMAKE_SOURCE_DIR}/tools/replay/expect_failure.cmake)

  # The demo that ./play.sh plays on a machine without a display keeps running to its end, with
  # every check of the script and every screenshot.
  add_test(NAME replay.demo
           COMMAND cinder-replay ${CMAKE_SOURCE_DIR}/scripts/demo.replay
                   --out ${CINDER_REPLAY_OUT}/demo
           WORKING_DIRECTORY ${CINDER_REPLAY_GAME})
  set_tests_properties(replay.demo PROPERTIES ENVIRONMENT "${CINDER_REPLAY_ENV}"
                       FAIL_REGULAR_EXPRESSION "skipped;no headless OpenGL;cannot be clicked")

  # The OpenGL device, headless: pixels of the first frame and of the pause menu, and screenshots.
  # A replay that could not read its frames would pass by skipping them, so skips fail the test.
  add_test(NAME replay.screens
           COMMAND cinder-replay ${CINDER_REPLAYS}/screens.replay --out ${CINDER_REPLAY_OUT}/screens
           WORKING_DIRECTORY ${CINDER_REPLAY_GAME})
  set_tests_properties(replay.screens PROPERTIES ENVIRONMENT "${CINDER_REPLAY_ENV}"
                       FAIL_REGULAR_EXPRESSION "skipped;no headless OpenGL")
endif()

# The same demo as ./play.sh plays it without a display: in a copy of the game folder the build
# lays out, with the shipped settings.ini (aiming, the range, the frame limit on).
if(TARGET cinder-replay)
  add_test(NAME replay.demo_shipped_settings
           COMMAND sh -c "set -e; d=$(mktemp -d); trap 'rm -rf \"$d\"' EXIT; cp -r '${CINDER_GAME_DIR}/.' \"$d\"; cd \"$d\"; '$<TARGET_FILE:cinder-replay>' '${CMAKE_SOURCE_DIR}/scripts/demo.replay' --out '${CINDER_REPLAY_OUT}/demo-shipped'")
  set_tests_properties(replay.demo_shipped_settings PROPERTIES ENVIRONMENT "${CINDER_REPLAY_ENV}"
                       FAIL_REGULAR_EXPRESSION "skipped;no headless OpenGL;cannot be clicked")
endif()
