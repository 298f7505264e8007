# Registers a googletest program with CTest as one test per test suite (each runs the suite's tests in
# one process), listed when the program is built. A process of the sanitizer build takes over a
# second to start, and one per test case made most of the unit tests' time. CTest ends a suite's
# process that runs longer than `timeout` seconds, and the suite fails.
function(hadrel_add_test_suites target label timeout)
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -D TEST_EXECUTABLE=$<TARGET_FILE:${target}>
            -D WORKING_DIRECTORY=${CMAKE_CURRENT_BINARY_DIR} -D LABEL=${label} -D TIMEOUT=${timeout}
            -D OUTPUT=${list_file} -P ${CMAKE_SOURCE_DIR}/cmake/list_test_suites.cmake
    VERBATIM)
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake)
  file(WRITE ${include_file}
    "if(EXISTS \"${list_file}\")\n"
    "  include(\"${list_file}\")\n"
    "else()\n"
    "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
    "  set_tests_properties(${target}_NOT_BUILT PROPERTIES TIMEOUT ${timeout})\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()
