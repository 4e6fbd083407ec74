# SPDX-License-Identifier: MIT
# cmake -DCOMMAND=<exe;args> -DWORKDIR=<dir> -DEXPECT=<regex> -P expect_failure.cmake
# Runs a command that must fail (non-zero exit) and print a message matching EXPECT.
execute_process(COMMAND ${COMMAND} WORKING_DIRECTORY ${WORKDIR}
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(result EQUAL 0)
  message(FATAL_ERROR "expected a failure, the command succeeded:\n${out}${err}")
endif()
if(NOT "${out}${err}" MATCHES "${EXPECT}")
  message(FATAL_ERROR "the output does not match '${EXPECT}':\n${out}${err}")
endif()
message(STATUS "failed as expected (exit ${result})")
