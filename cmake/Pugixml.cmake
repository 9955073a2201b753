# pugixml compiled in from its source, the same parser on every platform (an
# Android process has no libpugixml.so, the web build no system libraries).
# cmake/fetch-pugixml-source.sh unpacks Debian's source package into
# build/third_party/pugixml; ./play and ./test run it before configuring.
set(WB_PUGIXML_SOURCE_DIR "${CMAKE_SOURCE_DIR}/build/third_party/pugixml"
    CACHE PATH "pugixml's source folder (the one holding src/pugixml.cpp)")
if(NOT EXISTS "${WB_PUGIXML_SOURCE_DIR}/src/pugixml.cpp")
  message(FATAL_ERROR
    "pugixml's source is not in ${WB_PUGIXML_SOURCE_DIR}.\n"
    "Fetch it from Debian's source package with\n"
    "  bash cmake/fetch-pugixml-source.sh\n"
    "(./play and ./test do so), or point -DWB_PUGIXML_SOURCE_DIR at an unpacked pugixml source.")
endif()
add_library(wb_pugixml STATIC "${WB_PUGIXML_SOURCE_DIR}/src/pugixml.cpp")
# Its headers come before any installed copy of them.
target_include_directories(wb_pugixml BEFORE PUBLIC "${WB_PUGIXML_SOURCE_DIR}/src")
# Not our code: built as its authors wrote it, without our warnings.
target_compile_options(wb_pugixml PRIVATE -w)
