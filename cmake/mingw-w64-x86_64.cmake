# Cross-compiles for 64-bit Windows with Debian's mingw-w64 (the posix thread model, for
# std::thread and std::mutex). Programs built with it run here under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(HADREL_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${HADREL_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${HADREL_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${HADREL_MINGW_TRIPLE}-windres)

# Libraries and headers come from the mingw sysroot and from the cross-built dependencies
# (HADREL_WINDOWS_DEPS: a list of install prefixes), never from the Linux system.
set(CMAKE_FIND_ROOT_PATH /usr/${HADREL_MINGW_TRIPLE} ${HADREL_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES HADREL_WINDOWS_DEPS)

# Configure checks that run a test program, and CTest, run Windows programs through Wine.
find_program(HADREL_WINE wine)
if(HADREL_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${HADREL_WINE})
endif()
