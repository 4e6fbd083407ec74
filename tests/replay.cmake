# Replay scripts through cinder-replay, in the generated game folder.
if(TARGET cinder-replay)
  set(CINDER_REPLAYS ${CMAKE_CURRENT_SOURCE_DIR}/data/replays)
  set(CINDER_REPLAY_OUT ${CMAKE_CURRENT_BINARY_DIR}/output/replay)
  set(CINDER_REPLAY_ENV "SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy")

  add_test(NAME replay.pause
           COMMAND cinder-replay ${CINDER_REPLAYS}/pause.replay --out ${CINDER_REPLAY_OUT}/pause
           WORKING_DIRECTORY ${CINDER_GAME_DIR})
  set_tests_properties(replay.pause PROPERTIES ENVIRONMENT "${CINDER_REPLAY_ENV}"
                       PASS_REGULAR_EXPRESSION "pass 3: pauseOpen=true mouseCaptured=false")

  add_test(NAME replay.bad_script
           COMMAND ${CMAKE_COMMAND} "-DCOMMAND=$<TARGET_FILE:cinder-replay>;${CINDER_REPLAYS}/bad.replay"
                   -DWORKDIR=${CINDER_GAME_DIR}
                   "-DEXPECT=bad.replay:3: unknown command 'wiat'.*bad.replay:4: .*NOSUCHKEY.*bad.replay:5: .*closing quote"
                   -P ${CMAKE_SOURCE_DIR}/tools/replay/expect_failure.cmake)

  add_test(NAME replay.unmet_expectation
           COMMAND ${CMAKE_COMMAND} "-DCOMMAND=$<TARGET_FILE:cinder-replay>;${CINDER_REPLAYS}/unmet.replay"
                   -DWORKDIR=${CINDER_GAME_DIR}
                   "-DEXPECT=unmet.replay:3: expected pauseOpen=true, found false"
                   -P ${CMAKE_SOURCE_DIR}/tools/replay/expect_failure.cmake)

  add_test(NAME replay.missing_script
           COMMAND ${CMAKE_COMMAND} "-DCOMMAND=$<TARGET_FILE:cinder-replay>;${CINDER_REPLAYS}/none.replay"
                   -DWORKDIR=${CINDER_GAME_DIR}
                   "-DEXPECT=none.replay: cannot read the replay script"
                   -P ${CMAKE_SOURCE_DIR}/tools/replay/expect_failure.cmake)

  # The demo that ./play.sh plays on a machine without a display keeps running to its end.
  add_test(NAME replay.demo
           COMMAND cinder-replay ${CMAKE_SOURCE_DIR}/scripts/demo.replay --out ${CINDER_REPLAY_OUT}/demo
           WORKING_DIRECTORY ${CINDER_GAME_DIR})
  set_tests_properties(replay.demo PROPERTIES ENVIRONMENT "${CINDER_REPLAY_ENV}")
endif()
