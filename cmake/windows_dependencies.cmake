# The Windows build's libraries: libcurl (Schannel) and libarchive cross-built as static libraries
# by scripts/windows-deps (install prefixes in HADREL_WINDOWS_DEPS), zlib from Debian's mingw
# package, fmt header-only from Debian's headers, and the system's own libraries. Every program is
# linked statically: no DLL of ours beside it.
set(HADREL_MINGW_SYSROOT /usr/x86_64-w64-mingw32)

# Debian's fmt, googletest and cpp-httplib headers live among the Linux headers, which must not
# be searched as a whole: each is reached through a folder of its own.
set(HADREL_LINUX_HEADERS ${CMAKE_BINARY_DIR}/linux-headers)
file(MAKE_DIRECTORY ${HADREL_LINUX_HEADERS})
file(CREATE_LINK /usr/include/fmt ${HADREL_LINUX_HEADERS}/fmt SYMBOLIC)
add_library(hadrel_fmt INTERFACE)
target_include_directories(hadrel_fmt SYSTEM INTERFACE ${HADREL_LINUX_HEADERS})
target_compile_definitions(hadrel_fmt INTERFACE FMT_HEADER_ONLY)
add_library(fmt::fmt ALIAS hadrel_fmt)

set(ZLIB_LIBRARY ${HADREL_MINGW_SYSROOT}/lib/libz.a CACHE FILEPATH "static zlib" FORCE)
set(ZLIB_INCLUDE_DIR ${HADREL_MINGW_SYSROOT}/include CACHE PATH "zlib headers" FORCE)
find_package(ZLIB REQUIRED)
find_package(CURL REQUIRED CONFIG)

find_path(HADREL_LIBARCHIVE_INCLUDE archive.h REQUIRED)
find_library(HADREL_LIBARCHIVE_LIBRARY libarchive_static.a REQUIRED)
add_library(hadrel_libarchive STATIC IMPORTED)
set_target_properties(hadrel_libarchive PROPERTIES
  IMPORTED_LOCATION ${HADREL_LIBARCHIVE_LIBRARY}
  INTERFACE_INCLUDE_DIRECTORIES ${HADREL_LIBARCHIVE_INCLUDE}
  INTERFACE_COMPILE_DEFINITIONS LIBARCHIVE_STATIC
  INTERFACE_LINK_LIBRARIES ZLIB::ZLIB)
add_library(LibArchive::LibArchive ALIAS hadrel_libarchive)

# Hashes and random bytes (bcrypt), IDNA (normaliz), data protection and signatures (crypt32,
# wintrust), known folders (ole32, shell32, uuid), sockets (ws2_32), memory (psapi via kernel32),
# display devices (user32).
set(HADREL_WINDOWS_SYSTEM_LIBRARIES bcrypt normaliz crypt32 wintrust ole32 shell32 uuid ws2_32 secur32
  iphlpapi advapi32 user32)

# Static C++ runtime and threads. libstdc++.a and the mingw runtime both define
# std::type_info::operator==; the first definition wins.
add_link_options(-static -Wl,--allow-multiple-definition)
