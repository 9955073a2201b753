# Runs the window runner with DISPLAY naming a display nothing answers on: it
# must stop at once with status 3 and one line naming the driver and the
# display, instead of running an invisible game that never ends.
execute_process(
  COMMAND "${WHISKERBLOOM}" --writable "${WORK_DIR}"
  RESULT_VARIABLE status ERROR_VARIABLE err OUTPUT_VARIABLE out TIMEOUT 20)
if(NOT status EQUAL 3)
  message(FATAL_ERROR "exit status '${status}', wanted 3; stderr: ${err}")
endif()
if(NOT err MATCHES "no window: [^\n]*DISPLAY=:4057")
  message(FATAL_ERROR "stderr does not say why no window opened: ${err}")
endif()
