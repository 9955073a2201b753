# Runs whiskerbloom --check-assets as an artist would: the build's placeholder
# art passes (status 0, the summary and no problem line) and writes its contact
# sheets with --out; a fault makes status 1 and names its file; a folder that is
# not there or an option the check does not take is a bad command line
# (status 2). Each run is a table row: arguments, wanted status, what stdout
# must hold and must not hold.
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}/broken")
file(GLOB art "${ASSETS}/*")
file(COPY ${art} DESTINATION "${WORK_DIR}/broken")
file(REMOVE "${WORK_DIR}/broken/heart.png")

function(run_check want holds lacks)
  execute_process(COMMAND "${WHISKERBLOOM}" ${ARGN}
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL want)
    message(FATAL_ERROR "${ARGN}: exit status ${status}, wanted ${want}\nstdout: ${out}\nstderr: ${err}")
  endif()
  if(NOT "${out}${err}" MATCHES "${holds}")
    message(FATAL_ERROR "${ARGN}: the output does not say '${holds}'\nstdout: ${out}\nstderr: ${err}")
  endif()
  if(NOT lacks STREQUAL "" AND "${out}" MATCHES "${lacks}")
    message(FATAL_ERROR "${ARGN}: the output says '${lacks}'\nstdout: ${out}")
  endif()
endfunction()

run_check(0 "checked [0-9]+ files the game names in .*: 0 errors, 0 warnings" "(^|\n)(error|warning):"
          --check-assets "${ASSETS}" --out "${WORK_DIR}/sheets")
if(NOT EXISTS "${WORK_DIR}/sheets/asset-sheet-01.png")
  message(FATAL_ERROR "--out wrote no contact sheet")
endif()
run_check(1 "error: heart.png: missing\n" "" --check-assets "${WORK_DIR}/broken")
run_check(2 "is not a folder" "checked" --check-assets "${WORK_DIR}/nowhere")
run_check(2 "takes only --out" "checked" --check-assets "${ASSETS}" --headless)
run_check(2 "needs a value" "checked" --check-assets)
