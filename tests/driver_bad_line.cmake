# Runs whiskerbloom --headless on a script whose third line is a typo and checks
# the exit status (2) and the message naming the file, line and command.
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
file(WRITE "${WORK_DIR}/script.txt" "# set-up\nframes 2\ntapp 10 20\nscreenshot never.png\n")
execute_process(
  COMMAND "${WHISKERBLOOM}" --headless --script script.txt --out "${WORK_DIR}/out"
  WORKING_DIRECTORY "${WORK_DIR}"
  RESULT_VARIABLE status ERROR_VARIABLE err OUTPUT_VARIABLE out)
if(NOT status EQUAL 2)
  message(FATAL_ERROR "exit status ${status}, wanted 2; stderr: ${err}")
endif()
if(NOT err MATCHES "script\\.txt:3: unknown command 'tapp'")
  message(FATAL_ERROR "stderr does not name the line: ${err}")
endif()
if(EXISTS "${WORK_DIR}/out/never.png")
  message(FATAL_ERROR "the script ran although a line was bad")
endif()
