# The page's own tests, run through npm: the unit and component tests (Vitest) and the browser
# tests in Debian's Chromium, which also drive the real back end through the test host.
find_program(NPM_EXECUTABLE npm)
if(NPM_EXECUTABLE AND EXISTS ${CMAKE_SOURCE_DIR}/ui/package.json)
  add_test(NAME ui_unit COMMAND ${NPM_EXECUTABLE} test --silent WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/ui)
  set_tests_properties(ui_unit PROPERTIES LABELS ui TIMEOUT 600 RUN_SERIAL TRUE)
  add_test(NAME ui_e2e COMMAND ${CMAKE_COMMAND} -E env HADREL_HOST=$<TARGET_FILE:hadrel-host>
           ${NPM_EXECUTABLE} run --silent e2e WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/ui)
  set_tests_properties(ui_e2e PROPERTIES LABELS ui TIMEOUT 900 RUN_SERIAL TRUE)
endif()
