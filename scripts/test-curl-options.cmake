# How scripts/build-test-curl.sh configures Debian's curl sources for the
# Windows test lane (cmake -C): the way Windows' own curl.exe is built, with
# Schannel TLS and SSPI, Unicode file names, WinIDN and zlib, libcurl linked
# in statically, and only HTTP and HTTPS, which is all the launcher asks of
# it and halves the build. The cached curl.exe is named after this file's
# digest, so a change here builds it anew.
set(CMAKE_SYSTEM_NAME Windows CACHE STRING "")
set(CMAKE_SYSTEM_PROCESSOR x86_64 CACHE STRING "")
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix CACHE STRING "")
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres CACHE STRING "")
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 CACHE STRING "")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER CACHE STRING "")
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY CACHE STRING "")
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY CACHE STRING "")
set(CMAKE_BUILD_TYPE Release CACHE STRING "")
# libgcc and zlib linked in (zlib's archive, not its import library), so that
# curl.exe imports only Windows' own DLLs; the script checks the imports.
set(CMAKE_EXE_LINKER_FLAGS "-static" CACHE STRING "")
set(ZLIB_INCLUDE_DIR /usr/x86_64-w64-mingw32/include CACHE PATH "")
set(ZLIB_LIBRARY /usr/x86_64-w64-mingw32/lib/libz.a CACHE FILEPATH "")

set(BUILD_SHARED_LIBS OFF CACHE BOOL "")
set(BUILD_CURL_EXE ON CACHE BOOL "")
set(BUILD_TESTING OFF CACHE BOOL "")
set(ENABLE_MANUAL OFF CACHE BOOL "")
set(CURL_ENABLE_EXPORT_TARGET OFF CACHE BOOL "")
set(PICKY_COMPILER OFF CACHE BOOL "")
set(HTTP_ONLY ON CACHE BOOL "")
set(CURL_DISABLE_LDAP ON CACHE BOOL "")
set(CURL_DISABLE_LDAPS ON CACHE BOOL "")
set(CURL_USE_SCHANNEL ON CACHE BOOL "")
set(CURL_WINDOWS_SSPI ON CACHE BOOL "")
set(CURL_USE_OPENSSL OFF CACHE BOOL "")
set(ENABLE_UNICODE ON CACHE BOOL "")
set(USE_WIN32_IDN ON CACHE BOOL "")
set(USE_LIBIDN2 OFF CACHE BOOL "")
set(CURL_ZLIB ON CACHE BOOL "")
set(CURL_USE_LIBPSL OFF CACHE BOOL "")
set(CURL_USE_LIBSSH2 OFF CACHE BOOL "")
set(CURL_USE_LIBSSH OFF CACHE BOOL "")
set(CURL_BROTLI OFF CACHE BOOL "")
set(CURL_ZSTD OFF CACHE BOOL "")
set(USE_NGHTTP2 OFF CACHE BOOL "")
