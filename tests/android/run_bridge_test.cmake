# Compiles the stand-in host for one HOST (common + HOST sources), runs
# BridgeTest under -Xcheck:jni and fails on a non-zero exit or on any JNI
# warning the checker prints.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/classes ${WORK}/writable)
file(GLOB_RECURSE java_sources ${SOURCES}/common/*.java ${SOURCES}/${HOST}/*.java)
execute_process(COMMAND ${JAVAC} -Xlint:all -Werror -d ${WORK}/classes ${java_sources}
                RESULT_VARIABLE compiled OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT compiled EQUAL 0)
  message(FATAL_ERROR "javac failed:\n${out}")
endif()

set(env "")
if(PRELOAD)
  # The JVM catches its own SIGSEGVs and keeps memory the leak checker would report.
  set(env ${CMAKE_COMMAND} -E env LD_PRELOAD=${PRELOAD}
      ASAN_OPTIONS=detect_leaks=0:handle_segv=0:allow_user_segv_handler=1)
endif()
execute_process(
  COMMAND ${env} ${JAVA} -Xcheck:jni -Xss4m -Dwb.lib=${LIB} -Dwb.hooks=${HOOKS}
          -cp ${WORK}/classes org.whiskerbloom.test.BridgeTest ${HOST} ${ASSETS} ${WORK}/writable
  WORKING_DIRECTORY ${WORK}
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
message("${out}")
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the bridge test failed (exit ${result})")
endif()
string(REGEX MATCH "WARNING in native method|FATAL ERROR in native method|JNI call made" jni_warning "${out}")
if(jni_warning)
  message(FATAL_ERROR "the JNI checker complained: ${jni_warning}")
endif()
