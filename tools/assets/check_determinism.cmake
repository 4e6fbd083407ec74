# SPDX-License-Identifier: MIT
# Lays out the game folder twice into fresh folders and compares every file byte for byte; then
# draws the contact sheet from the first folder.
#   cmake -DGENERATOR=<cinder-assets> -DWORK_DIR=<scratch folder> -DEXPECTED_FILES=<n> -P this
foreach(var GENERATOR WORK_DIR EXPECTED_FILES)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "check_determinism: ${var} is not set")
  endif()
endforeach()

file(REMOVE_RECURSE "${WORK_DIR}")
foreach(run a b)
  execute_process(COMMAND "${GENERATOR}" "${WORK_DIR}/${run}" RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cinder-assets failed (${rc}) laying out ${WORK_DIR}/${run}")
  endif()
  file(GLOB_RECURSE files_${run} RELATIVE "${WORK_DIR}/${run}" "${WORK_DIR}/${run}/*")
  list(SORT files_${run})
endforeach()

if(NOT files_a STREQUAL files_b)
  message(FATAL_ERROR "the two runs wrote different file sets:\n${files_a}\n---\n${files_b}")
endif()
list(LENGTH files_a count)
if(NOT count EQUAL EXPECTED_FILES)
  message(FATAL_ERROR "expected ${EXPECTED_FILES} files, the generator wrote ${count}")
endif()
foreach(f IN LISTS files_a)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${WORK_DIR}/a/${f}"
                          "${WORK_DIR}/b/${f}" RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${f} differs between two runs")
  endif()
endforeach()

execute_process(COMMAND "${GENERATOR}" --contact-sheet "${WORK_DIR}/a" "${WORK_DIR}/sheet.png"
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT EXISTS "${WORK_DIR}/sheet.png")
  message(FATAL_ERROR "the contact sheet could not be drawn (${rc})")
endif()
message(STATUS "${count} files, identical in both runs")
