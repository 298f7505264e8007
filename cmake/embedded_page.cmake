# The page built from ui/ and embedded into a window program: the library hadrel_embedded_page.
# Shared by the GTK and the WebView2 window.

find_package(Python3 REQUIRED COMPONENTS Interpreter)

# The page: npm builds ui/dist whenever the page's sources change; a placeholder stands in while
# the repository has no page yet.
set(HADREL_PAGE_SOURCE ${CMAKE_BINARY_DIR}/generated/embedded_page.cpp)
if(EXISTS ${CMAKE_SOURCE_DIR}/ui/package.json)
  find_program(HADREL_NPM npm)
  file(GLOB_RECURSE HADREL_UI_SOURCES CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/ui/src/* ${CMAKE_SOURCE_DIR}/ui/public/*)
  foreach(f index.html package.json package-lock.json vite.config.ts tsconfig.json)
    if(EXISTS ${CMAKE_SOURCE_DIR}/ui/${f})
      list(APPEND HADREL_UI_SOURCES ${CMAKE_SOURCE_DIR}/ui/${f})
    endif()
  endforeach()
  set(HADREL_PAGE_STAMP ${CMAKE_BINARY_DIR}/generated/page-build.stamp)
  add_custom_command(
    OUTPUT ${HADREL_PAGE_STAMP}
    BYPRODUCTS ${CMAKE_SOURCE_DIR}/ui/dist/index.html
    COMMAND ${CMAKE_COMMAND} -DUI_DIR=${CMAKE_SOURCE_DIR}/ui -DNPM=${HADREL_NPM} -DSTAMP=${HADREL_PAGE_STAMP}
            -P ${CMAKE_SOURCE_DIR}/cmake/build_page.cmake
    DEPENDS ${HADREL_UI_SOURCES} ${CMAKE_SOURCE_DIR}/cmake/build_page.cmake
    COMMENT "Building the page (npm run build in ui/)"
    USES_TERMINAL
    VERBATIM)
  set(HADREL_PAGE_DIR ${CMAKE_SOURCE_DIR}/ui/dist)
  # index.html names every bundle by its content hash, so it changes whenever any built file does,
  # also when the page was rebuilt outside this build folder.
  set(HADREL_PAGE_INPUTS ${HADREL_PAGE_STAMP} ${CMAKE_SOURCE_DIR}/ui/dist/index.html)
else()
  set(HADREL_PAGE_DIR ${CMAKE_SOURCE_DIR}/cmake/placeholder_page)
  file(GLOB_RECURSE HADREL_PAGE_INPUTS CONFIGURE_DEPENDS ${HADREL_PAGE_DIR}/*)
endif()
add_custom_command(
  OUTPUT ${HADREL_PAGE_SOURCE}
  COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/cmake/embed_page.py ${HADREL_PAGE_DIR} ${HADREL_PAGE_SOURCE}
  DEPENDS ${HADREL_PAGE_INPUTS} ${CMAKE_SOURCE_DIR}/cmake/embed_page.py
  COMMENT "Embedding the page's built files"
  VERBATIM)
add_library(hadrel_embedded_page STATIC ${HADREL_PAGE_SOURCE})
target_link_libraries(hadrel_embedded_page PUBLIC hadrel_shell_common)
