# Read by CTest (TEST_INCLUDE_FILES) for a test program of kvr_test() without
# EACH_TEST: one test for each gtest suite of the program, which runs the
# suite's tests in one process. Its suites are listed again only when the
# program is newer than the list.
#   KVR_EXE, KVR_TARGET, KVR_EMULATOR, KVR_PREFIX, KVR_LABELS, KVR_LIST, KVR_WORKDIR
if(NOT EXISTS "${KVR_EXE}")
  # Not built in this tree (a focused build): a test that says so when run.
  add_test("${KVR_TARGET}_NOT_BUILT" "${KVR_TARGET}_NOT_BUILT")
  return()
endif()
if(NOT EXISTS "${KVR_LIST}" OR "${KVR_EXE}" IS_NEWER_THAN "${KVR_LIST}")
  execute_process(COMMAND ${KVR_EMULATOR} "${KVR_EXE}" --gtest_list_tests
                  WORKING_DIRECTORY "${KVR_WORKDIR}" TIMEOUT 60
                  OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${KVR_EXE} did not list its tests (${status}):\n${listing}\n${errors}")
  endif()
  # A suite's line is its name and a full stop, its tests' lines are indented.
  string(REPLACE "\n" ";" lines "${listing}")
  set(suites "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^([A-Za-z_][A-Za-z0-9_/]*)\\.")
      list(APPEND suites "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  file(WRITE "${KVR_LIST}" "${suites}")
endif()
file(READ "${KVR_LIST}" suites)
foreach(suite IN LISTS suites)
  add_test("${KVR_PREFIX}${suite}" ${KVR_EMULATOR} "${KVR_EXE}" "--gtest_filter=${suite}.*")
  set_tests_properties("${KVR_PREFIX}${suite}" PROPERTIES LABELS "${KVR_LABELS}" TIMEOUT 900
                       WORKING_DIRECTORY "${KVR_WORKDIR}")
endforeach()
