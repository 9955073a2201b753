# Reads a shared library's dynamic section (readelf -d) and fails when it
# needs a library an Android process would not have: anything but the C and
# C++ runtimes, libGLESv2 and libEGL (and the sanitizer runtimes of a
# sanitized build). SDL, SDL_mixer, libpng or libpugixml would stop the game
# from even loading on a device.
#   cmake -DREADELF=... -DLIB=... -P library_needs.cmake
execute_process(COMMAND ${READELF} -d ${LIB} RESULT_VARIABLE read OUTPUT_VARIABLE dynamic ERROR_VARIABLE err)
if(NOT read EQUAL 0)
  message(FATAL_ERROR "cannot read the dynamic section of ${LIB}: ${err}")
endif()
string(REGEX MATCHALL "\\(NEEDED\\)[^[]*\\[[^]]+\\]" lines "${dynamic}")
set(allowed "^(libc|libm|libdl|libpthread|librt|libgcc_s|libstdc\\+\\+|libc\\+\\+|libc\\+\\+_shared|libasan|libubsan|libGLESv2|libEGL)\\.so(\\.[0-9.]+)?$|^ld-linux[^/]*\\.so(\\.[0-9.]+)?$")
set(needed "")
set(outside "")
foreach(line ${lines})
  string(REGEX REPLACE ".*\\[([^]]+)\\].*" "\\1" name "${line}")
  list(APPEND needed ${name})
  if(NOT name MATCHES "${allowed}")
    list(APPEND outside ${name})
  endif()
endforeach()
if(NOT needed)
  message(FATAL_ERROR "no NEEDED entry in ${LIB}: not a dynamic library?")
endif()
if(outside)
  string(REPLACE ";" " " outside "${outside}")
  message("outside the list: ${outside}")
  message(FATAL_ERROR "${LIB} needs libraries an Android process lacks")
endif()
message("${LIB} needs only: ${needed}")
