# The window program on Windows, build-windows/hadrel-launcher.exe: the page built from ui/ and
# embedded, shown in WebView2. A GUI program with its icon, version resource and manifest; Microsoft's
# WebView2Loader.dll is copied beside it and loaded at start (mingw-w64 cannot link the SDK's
# static loader, which is built for Microsoft's compiler and runtime).

enable_language(RC)
include(${CMAKE_SOURCE_DIR}/cmake/embedded_page.cmake)

# The SDK: restored from NuGet into a cache outside the clone by scripts/webview2-sdk, which
# prints the folder given here.
set(HADREL_WEBVIEW2_SDK "" CACHE PATH "The WebView2 SDK's build/native folder (scripts/webview2-sdk prints it)")
if(NOT HADREL_WEBVIEW2_SDK)
  execute_process(COMMAND ${CMAKE_SOURCE_DIR}/scripts/webview2-sdk
    OUTPUT_VARIABLE sdk_folder OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE sdk_result)
  if(NOT sdk_result EQUAL 0)
    message(FATAL_ERROR "scripts/webview2-sdk could not restore the WebView2 SDK")
  endif()
  set(HADREL_WEBVIEW2_SDK ${sdk_folder} CACHE PATH "The WebView2 SDK's build/native folder (scripts/webview2-sdk prints it)" FORCE)
endif()
if(NOT EXISTS ${HADREL_WEBVIEW2_SDK}/include/WebView2.h OR NOT EXISTS ${HADREL_WEBVIEW2_SDK}/x64/WebView2Loader.dll)
  message(FATAL_ERROR "HADREL_WEBVIEW2_SDK (${HADREL_WEBVIEW2_SDK}) holds no WebView2 SDK")
endif()

# Everything of the window but its entry point, so that the Windows-only tests can link it.
file(GLOB HADREL_WEBVIEW2_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/shell/webview2/*.cpp)
list(FILTER HADREL_WEBVIEW2_SOURCES EXCLUDE REGEX "/main\\.cpp$")
add_library(hadrel_webview2_shell STATIC ${HADREL_WEBVIEW2_SOURCES})
target_compile_definitions(hadrel_webview2_shell PRIVATE UNICODE _UNICODE)
# The SDK's headers (and our stand-in for the one mingw-w64 spells differently) are not held to
# our warning flags.
target_include_directories(hadrel_webview2_shell SYSTEM PUBLIC ${HADREL_WEBVIEW2_SDK}/include
  ${CMAKE_SOURCE_DIR}/src/shell/webview2/sdk_shims)
target_link_libraries(hadrel_webview2_shell PUBLIC hadrel_shell_common ole32 shell32 user32 dwmapi uuid)
if(HADREL_HEADER_CHECK)
  file(GLOB HADREL_WEBVIEW2_HEADERS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/shell/webview2/*.hpp)
  hadrel_header_check(hadrel_webview2_headers HEADERS ${HADREL_WEBVIEW2_HEADERS} LINK hadrel_webview2_shell)
  target_compile_definitions(hadrel_webview2_headers PRIVATE UNICODE _UNICODE)
endif()

# The resources: the icon is drawn at build time; nothing binary is kept in the repository.
set(HADREL_ICON_FILE ${CMAKE_BINARY_DIR}/generated/hadrel-launcher.ico)
set(HADREL_MANIFEST_FILE ${CMAKE_SOURCE_DIR}/cmake/windows/hadrel-launcher.manifest)
add_custom_command(
  OUTPUT ${HADREL_ICON_FILE}
  COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/cmake/windows/make_icon.py ${HADREL_ICON_FILE}
  DEPENDS ${CMAKE_SOURCE_DIR}/cmake/windows/make_icon.py
  COMMENT "Drawing the application icon"
  VERBATIM)
configure_file(${CMAKE_SOURCE_DIR}/cmake/windows/hadrel-launcher.rc.in ${CMAKE_BINARY_DIR}/generated/hadrel-launcher.rc @ONLY)
set_source_files_properties(${CMAKE_BINARY_DIR}/generated/hadrel-launcher.rc PROPERTIES
  OBJECT_DEPENDS "${HADREL_ICON_FILE};${HADREL_MANIFEST_FILE}")

add_executable(hadrel-launcher WIN32 ${CMAKE_SOURCE_DIR}/src/shell/webview2/main.cpp
  ${CMAKE_BINARY_DIR}/generated/hadrel-launcher.rc)
target_link_libraries(hadrel-launcher PRIVATE hadrel_webview2_shell hadrel_embedded_page)
set_target_properties(hadrel-launcher PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
add_custom_command(TARGET hadrel-launcher POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${HADREL_WEBVIEW2_SDK}/x64/WebView2Loader.dll ${CMAKE_BINARY_DIR}/WebView2Loader.dll
  VERBATIM)
