# The NDK build: only libwhiskerbloom_android, from the same sources as the
# desktop build, with nothing of the desktop (no SDL, no driver, no tests).
# Included by the top CMakeLists.txt when the NDK's toolchain file sets
# ANDROID. The NDK's sysroot gives jni.h, libGLESv2 and libEGL; the
# header-only nlohmann-json and the sources of pugixml and
# zlib come from the build machine and compile for every ABI (zlib linked in,
# never the device's libz.so).

# Header-only and source libraries live outside the NDK's sysroot.
find_package(nlohmann_json 3 REQUIRED NO_CMAKE_FIND_ROOT_PATH)
include(${CMAKE_SOURCE_DIR}/cmake/DebianSources.cmake)  # wb_pugixml, wb_zlib
find_library(WB_GLESV2 GLESv2 REQUIRED)
find_library(WB_EGL EGL REQUIRED)

file(GLOB_RECURSE WB_ENGINE_ALL CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/engine/*.cpp)
set(WB_ENGINE_CORE ${WB_ENGINE_ALL})
list(FILTER WB_ENGINE_CORE EXCLUDE REGEX "/engine/render/[^/]+/|/engine/audio/[^/]+/")
set(WB_ENGINE_PNG ${WB_ENGINE_ALL})
list(FILTER WB_ENGINE_PNG INCLUDE REGEX "/engine/render/png/")
file(GLOB WB_GLES2_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/engine/render/gles2/*.cpp)
file(GLOB WB_GAME_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/Classes/*.cpp)
file(GLOB WB_ANDROID_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/android/*.cpp)

add_library(whiskerbloom_android SHARED ${WB_ENGINE_CORE} ${WB_ENGINE_PNG} ${WB_GLES2_SOURCES} ${WB_GAME_SOURCES}
            ${WB_ANDROID_SOURCES})
target_include_directories(whiskerbloom_android PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/engine
                           ${CMAKE_SOURCE_DIR}/Classes)
if(NOT CMAKE_CROSSCOMPILING)  # trying this file on the build machine (-DANDROID=ON, JAVA_HOME set): the JDK's jni.h
  find_package(JNI REQUIRED)
  target_include_directories(whiskerbloom_android PRIVATE ${JNI_INCLUDE_DIRS})
endif()
find_package(Threads REQUIRED)  # the picture writer's worker (engine/render/PictureWriter.h)
target_link_libraries(whiskerbloom_android PRIVATE nlohmann_json::nlohmann_json wb_pugixml wb_zlib ${WB_GLESV2} ${WB_EGL}
                      Threads::Threads)
# Only the JNI entry points are the library's interface.
target_link_options(whiskerbloom_android PRIVATE -Wl,--no-undefined)
