# Builds the page (ui/ → ui/dist) with npm. Run by the build as a script:
#   cmake -DUI_DIR=... -DNPM=... -DSTAMP=... -P build_page.cmake
if(NOT IS_DIRECTORY "${UI_DIR}/node_modules")
  message(FATAL_ERROR "ui/node_modules is missing: run scripts/setup first (it installs the page's packages with npm ci).")
endif()
if(NOT NPM)
  message(FATAL_ERROR "npm was not found: install Node.js 20 or later with npm, then run scripts/setup.")
endif()
execute_process(COMMAND "${NPM}" run build WORKING_DIRECTORY "${UI_DIR}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "building the page failed (npm run build in ui/ exited with ${result})")
endif()
file(TOUCH "${STAMP}")
