# The window program, build/hadrel-launcher: the page built from ui/ and embedded, shown in a
# GTK 3 + WebKitGTK 4.1 window.

pkg_check_modules(WEBKITGTK REQUIRED IMPORTED_TARGET gtk+-3.0 webkit2gtk-4.1)

include(${CMAKE_SOURCE_DIR}/cmake/embedded_page.cmake)

file(GLOB HADREL_GTK_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/shell/gtk/*.cpp)
add_executable(hadrel-launcher ${HADREL_GTK_SOURCES})
# GTK's and WebKit's headers are not held to our warning flags.
target_include_directories(hadrel-launcher SYSTEM PRIVATE ${WEBKITGTK_INCLUDE_DIRS})
target_link_libraries(hadrel-launcher PRIVATE hadrel_embedded_page hadrel_shell_common PkgConfig::WEBKITGTK)
set_target_properties(hadrel-launcher PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

if(HADREL_HEADER_CHECK)
  file(GLOB HADREL_GTK_HEADERS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/shell/gtk/*.hpp)
  hadrel_header_check(hadrel_gtk_headers HEADERS ${HADREL_GTK_HEADERS} LINK hadrel_shell_common PkgConfig::WEBKITGTK)
  target_include_directories(hadrel_gtk_headers SYSTEM PRIVATE ${WEBKITGTK_INCLUDE_DIRS})
endif()
