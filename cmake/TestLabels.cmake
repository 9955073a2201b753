# Test labels, by exclusion: every test is `quick` unless it is declared slow,
# so a new test (a GoogleTest case, a whole new suite, an add_test anywhere)
# lands in the quick loop without anyone labelling it.
#
#   ./test -L quick        the quick loop
#   ./test                 everything
#
# Slow is: every test of a folder in WB_SLOW_TEST_FOLDERS (the browser, the
# real window, the fuzzers), the tests named by wb_slow_tests(NAMES ...) and
# the GoogleTest cases matched by wb_slow_tests(GTEST_REGEX ...). Slow tests
# carry the label `slow`.
#
# How: wb_label_quick_tests(), called once at the very end of the top
# CMakeLists, writes a CTest script that CTest reads after every other test
# file (it belongs to the last directory added): it labels the add_test tests
# known at configure time, and the GoogleTest cases of every suite by the list
# their discovery leaves in <target>_TESTS, discovered when CTest runs.
include_guard(GLOBAL)

set(WB_SLOW_TEST_FOLDERS tests/web tests/window fuzz)

# wb_slow_tests([NAMES test...] [GTEST_REGEX regex...])
#   NAMES: add_test tests of the current folder; GTEST_REGEX: discovered
#   GoogleTest cases ("Suite.Case") matching any of the expressions.
function(wb_slow_tests)
  cmake_parse_arguments(PARSE_ARGV 0 ARG "" "" "NAMES;GTEST_REGEX")
  foreach(name IN LISTS ARG_NAMES)
    set_property(TEST ${name} APPEND PROPERTY LABELS slow)
    set_property(GLOBAL APPEND PROPERTY WB_SLOW_TEST_NAMES ${name})
  endforeach()
  set_property(GLOBAL APPEND PROPERTY WB_SLOW_GTEST_REGEX ${ARG_GTEST_REGEX})
endfunction()

function(_wb_collect_dirs dir out)
  set(all ${dir})
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    _wb_collect_dirs(${sub} more)
    list(APPEND all ${more})
  endforeach()
  set(${out} ${all} PARENT_SCOPE)
endfunction()

function(_wb_in_slow_folder dir out)
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${dir})
  set(slow FALSE)
  foreach(folder IN LISTS WB_SLOW_TEST_FOLDERS)
    if(rel STREQUAL folder OR rel MATCHES "^${folder}/")
      set(slow TRUE)
    endif()
  endforeach()
  set(${out} ${slow} PARENT_SCOPE)
endfunction()

function(wb_label_quick_tests)
  _wb_collect_dirs(${CMAKE_SOURCE_DIR} dirs)
  get_property(slow_names GLOBAL PROPERTY WB_SLOW_TEST_NAMES)
  get_property(slow_regex GLOBAL PROPERTY WB_SLOW_GTEST_REGEX)
  set(quick_tests "")
  set(suites "")
  set(slow_suites "")
  foreach(dir IN LISTS dirs)
    _wb_in_slow_folder(${dir} slow_folder)
    get_property(tests DIRECTORY ${dir} PROPERTY TESTS)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    if(slow_folder)
      foreach(t IN LISTS tests)
        set_property(GLOBAL APPEND PROPERTY WB_SLOW_FOLDER_TESTS ${t})
      endforeach()
      list(APPEND slow_suites ${targets})
      continue()
    endif()
    foreach(t IN LISTS tests)
      if(NOT t IN_LIST slow_names)
        list(APPEND quick_tests ${t})
      endif()
    endforeach()
    list(APPEND suites ${targets})
  endforeach()
  get_property(folder_slow GLOBAL PROPERTY WB_SLOW_FOLDER_TESTS)

  set(script ${CMAKE_BINARY_DIR}/test_labels.cmake)
  # The expressions go into a quoted CMake string: their backslashes doubled.
  string(REPLACE "\\" "\\\\" slow_regex "${slow_regex}")
  set(content "# Written by cmake/TestLabels.cmake: every test not declared slow is quick.\n")
  string(APPEND content "set(_wb_quick \"${quick_tests}\")\n")
  string(APPEND content "set(_wb_slow \"${folder_slow}\")\n")
  string(APPEND content "set(_wb_slow_regex \"${slow_regex}\")\n")
  string(APPEND content "foreach(_wb_suite IN ITEMS ${suites})\n")
  string(APPEND content "  foreach(_wb_case IN LISTS \${_wb_suite}_TESTS)\n")
  string(APPEND content "    set(_wb_is_slow FALSE)\n")
  string(APPEND content "    foreach(_wb_re IN LISTS _wb_slow_regex)\n")
  string(APPEND content "      if(_wb_case MATCHES \"\${_wb_re}\")\n")
  string(APPEND content "        set(_wb_is_slow TRUE)\n")
  string(APPEND content "      endif()\n")
  string(APPEND content "    endforeach()\n")
  string(APPEND content "    if(_wb_is_slow)\n")
  string(APPEND content "      list(APPEND _wb_slow \"\${_wb_case}\")\n")
  string(APPEND content "    else()\n")
  string(APPEND content "      list(APPEND _wb_quick \"\${_wb_case}\")\n")
  string(APPEND content "    endif()\n")
  string(APPEND content "  endforeach()\n")
  string(APPEND content "endforeach()\n")
  string(APPEND content "foreach(_wb_suite IN ITEMS ${slow_suites})\n")
  string(APPEND content "  list(APPEND _wb_slow \${\${_wb_suite}_TESTS})\n")
  string(APPEND content "endforeach()\n")
  string(APPEND content "if(_wb_quick)\n  set_tests_properties(\${_wb_quick} PROPERTIES LABELS quick)\nendif()\n")
  string(APPEND content "if(_wb_slow)\n  set_tests_properties(\${_wb_slow} PROPERTIES LABELS slow)\nendif()\n")
  file(WRITE ${script} "${content}")

  # A directory of its own, added last: CTest reads its test file after all
  # the others, when every suite's cases are known.
  add_subdirectory(${CMAKE_SOURCE_DIR}/cmake/test-labels ${CMAKE_BINARY_DIR}/test-labels)
endfunction()
