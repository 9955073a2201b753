# pugixml and zlib compiled in from their sources, the same code on every
# platform (an Android process has neither libpugixml.so nor a libz.so we may
# rely on, the web build no system libraries). cmake/fetch-debian-sources.sh
# unpacks Debian's source packages into build/third_party/; ./play and ./test
# run it before configuring.

get_filename_component(WB_THIRD_PARTY_DIR "${CMAKE_CURRENT_LIST_DIR}/../build/third_party" ABSOLUTE)

# WB_<NAME>_SOURCE_DIR: the unpacked source of PACKAGE, checked for MARKER.
function(wb_debian_source name package marker)
  set(WB_${name}_SOURCE_DIR "${WB_THIRD_PARTY_DIR}/${package}"
      CACHE PATH "${package}'s source folder (the one holding ${marker})")
  if(NOT EXISTS "${WB_${name}_SOURCE_DIR}/${marker}")
    message(FATAL_ERROR
      "${package}'s source is not in ${WB_${name}_SOURCE_DIR}.\n"
      "Fetch it from Debian's source package with\n"
      "  bash cmake/fetch-debian-sources.sh\n"
      "(./play and ./test do so), or point -DWB_${name}_SOURCE_DIR at an unpacked ${package} source.")
  endif()
endfunction()

wb_debian_source(PUGIXML pugixml src/pugixml.cpp)
add_library(wb_pugixml STATIC "${WB_PUGIXML_SOURCE_DIR}/src/pugixml.cpp")
# Its headers come before any installed copy of them.
target_include_directories(wb_pugixml BEFORE PUBLIC "${WB_PUGIXML_SOURCE_DIR}/src")
# Not our code: built as its authors wrote it, without our warnings.
target_compile_options(wb_pugixml PRIVATE -w)

# zlib's library proper, without its gz* file functions (the PNG decoder
# inflates from memory). Z_PREFIX names every symbol z_...: a system libz
# that SDL, Mesa or Android's own libraries load beside us is never mixed
# with this one.
wb_debian_source(ZLIB zlib inflate.c)
set(WB_ZLIB_SOURCES adler32 compress crc32 deflate infback inffast inflate inftrees trees uncompr zutil)
list(TRANSFORM WB_ZLIB_SOURCES REPLACE "(.+)" "${WB_ZLIB_SOURCE_DIR}/\\1.c")
add_library(wb_zlib STATIC ${WB_ZLIB_SOURCES})
target_include_directories(wb_zlib BEFORE PUBLIC "${WB_ZLIB_SOURCE_DIR}")
target_compile_definitions(wb_zlib PUBLIC Z_PREFIX)
target_compile_options(wb_zlib PRIVATE -w)
