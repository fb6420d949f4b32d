# Replays one golden recording headless and compares what --check prints with its .check file.
#   cmake -DGAME=<binary> -DRECORDING=<name.nvr> -DGOT=<file for what it printed> -P check_golden.cmake
string(REGEX REPLACE "\\.nvr$" ".check" expected_file "${RECORDING}")
execute_process(COMMAND "${GAME}" --replay "${RECORDING}" --check
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status TIMEOUT 60)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "--check ended with ${status}: ${err}")
endif()
file(READ "${expected_file}" expected)
if(NOT out STREQUAL expected)
  file(WRITE "${GOT}" "${out}")
  message(FATAL_ERROR "the replay differs from ${expected_file}:\n${out}\n(what it printed is in ${GOT}; "
                      "make recordings records them all anew)")
endif()
