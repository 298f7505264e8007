# Run after a googletest program is built (cmake/test_suites.cmake): lists its test suites and writes
# one CTest test per suite into OUTPUT. Variables: TEST_EXECUTABLE, WORKING_DIRECTORY, LABEL, TIMEOUT (the
# seconds a suite may run), OUTPUT.
execute_process(COMMAND "${TEST_EXECUTABLE}" --gtest_list_tests
  WORKING_DIRECTORY "${WORKING_DIRECTORY}" OUTPUT_VARIABLE listing ERROR_VARIABLE errors
  RESULT_VARIABLE result TIMEOUT 120)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "listing the tests of ${TEST_EXECUTABLE} failed (${result}):\n${listing}${errors}")
endif()
# No suite name holds these, and they would split or join the lines below.
string(REGEX REPLACE "[][;\\]" "" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(content "")
set(count 0)
foreach(line IN LISTS lines)
  # A suite's line ("Suite." or "Prefix/Suite.  # TypeParam = ..."); its tests' lines are indented.
  if(line MATCHES "^([^ #]+)\\.( |$)")
    set(suite "${CMAKE_MATCH_1}")
    string(APPEND content
      "add_test([==[${suite}]==] \"${TEST_EXECUTABLE}\" [==[--gtest_filter=${suite}.*]==])\n"
      "set_tests_properties([==[${suite}]==] PROPERTIES LABELS ${LABEL} TIMEOUT ${TIMEOUT} WORKING_DIRECTORY \"${WORKING_DIRECTORY}\")\n")
    math(EXPR count "${count} + 1")
  endif()
endforeach()
if(count EQUAL 0)
  message(FATAL_ERROR "${TEST_EXECUTABLE} listed no test suite:\n${listing}")
endif()
file(WRITE "${OUTPUT}" "${content}")
