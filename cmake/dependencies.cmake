# Third-party code shared by both targets.
#
# Header-only libraries come from Debian's packages. A cross build cannot put
# /usr/include on its include path (it would shadow MinGW's C library), so
# only the two library folders are exposed through a folder of links.

add_library(zelto_deps INTERFACE)
if(MSVC)
  find_package(nlohmann_json CONFIG REQUIRED)
  find_path(STB_INCLUDE_DIRS "stb_image.h" REQUIRED)
  target_link_libraries(zelto_deps INTERFACE nlohmann_json::nlohmann_json)
  target_include_directories(zelto_deps SYSTEM INTERFACE "${STB_INCLUDE_DIRS}")
else()
  set(dep_include "${CMAKE_BINARY_DIR}/dep-include")
  file(MAKE_DIRECTORY "${dep_include}")
  foreach(lib nlohmann stb)
    if(NOT EXISTS "/usr/include/${lib}")
      message(FATAL_ERROR "/usr/include/${lib} missing; run scripts/install-deps.sh")
    endif()
    if(NOT EXISTS "${dep_include}/${lib}")
      file(CREATE_LINK "/usr/include/${lib}" "${dep_include}/${lib}" SYMBOLIC)
    endif()
  endforeach()
  target_include_directories(zelto_deps SYSTEM INTERFACE "${dep_include}" "${dep_include}/stb")
endif()

# Dear ImGui core, built once per target (the fuzzing build draws nothing).
if(NOT ZELTO_FUZZ)
  set(ZELTO_IMGUI_DIR "${PROJECT_SOURCE_DIR}/third_party/imgui" CACHE PATH "Dear ImGui 1.86 sources")
  if(NOT EXISTS "${ZELTO_IMGUI_DIR}/imgui.h")
    message(FATAL_ERROR "Dear ImGui sources not found in ${ZELTO_IMGUI_DIR}; run scripts/install-deps.sh")
  endif()
  add_library(imgui STATIC
    ${ZELTO_IMGUI_DIR}/imgui.cpp
    ${ZELTO_IMGUI_DIR}/imgui_draw.cpp
    ${ZELTO_IMGUI_DIR}/imgui_tables.cpp
    ${ZELTO_IMGUI_DIR}/imgui_widgets.cpp)
  target_include_directories(imgui SYSTEM PUBLIC "${ZELTO_IMGUI_DIR}" "${ZELTO_IMGUI_DIR}/backends")
  # 32-bit characters: release notes hold emoji and other characters beyond the
  # first 65,536, which the fonts may well have.
  # 32-bit draw indices: a draw list may then hold more than 65,536 vertices
  # (both renderer backends read the index size from ImDrawIdx). The definition
  # is public, so every file that includes imgui.h sees the same type; it names
  # ImU32 rather than "unsigned int" so no build tool has to quote a blank.
  target_compile_definitions(imgui PUBLIC IMGUI_DISABLE_DEMO_WINDOWS IMGUI_USE_WCHAR32
                                          ImDrawIdx=ImU32)
  # Third-party code: its warnings are not ours to fix.
  if(NOT MSVC)
    target_compile_options(imgui PRIVATE -w)
  endif()
endif()

# GoogleTest: the system package on Linux; built from Debian's sources for the
# cross build, since no MinGW build of it is packaged.
if(ZELTO_BUILD_TESTS)
  if(WIN32 AND NOT MSVC)
    set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL SYSTEM)
    if(NOT TARGET GTest::gtest_main)
      add_library(GTest::gtest ALIAS gtest)
      add_library(GTest::gtest_main ALIAS gtest_main)
    endif()
  else()
    find_package(GTest REQUIRED)
  endif()
endif()

# minizip, for the release tool's zip archives. On Linux Debian's
# libminizip-dev; for Windows the same Debian source package, compiled here
# against the target's zlib (MinGW's libz-mingw-w64-dev, or vcpkg's zlib), with
# iowin32 so that archive paths reach the file system as UTF-16.
if(NOT ZELTO_FUZZ)
  if(WIN32)
    set(ZELTO_MINIZIP_DIR "${PROJECT_SOURCE_DIR}/third_party/minizip" CACHE PATH "minizip 1.1 sources")
    if(NOT EXISTS "${ZELTO_MINIZIP_DIR}/zip.c")
      message(FATAL_ERROR "minizip sources not found in ${ZELTO_MINIZIP_DIR}; run scripts/install-deps.sh")
    endif()
    if(NOT MSVC)
      # The tool is one self-contained executable, like the launcher: the
      # static zlib, not the import library of zlib1.dll.
      set(ZLIB_USE_STATIC_LIBS ON)
    endif()
    find_package(ZLIB REQUIRED)
    add_library(minizip STATIC
      ${ZELTO_MINIZIP_DIR}/ioapi.c
      ${ZELTO_MINIZIP_DIR}/iowin32.c
      ${ZELTO_MINIZIP_DIR}/unzip.c
      ${ZELTO_MINIZIP_DIR}/zip.c)
    target_include_directories(minizip SYSTEM PUBLIC "${ZELTO_MINIZIP_DIR}")
    target_link_libraries(minizip PUBLIC ZLIB::ZLIB)
    # Third-party code: its warnings are not ours to fix.
    if(MSVC)
      target_compile_options(minizip PRIVATE /w)
    else()
      target_compile_options(minizip PRIVATE -w)
    endif()
  else()
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)
    add_library(minizip INTERFACE)
    target_link_libraries(minizip INTERFACE PkgConfig::MINIZIP)
  endif()
endif()

# libsodium, for the publisher's signatures over the digest list. On Linux
# Debian's libsodium-dev; for Windows the same Debian source package, compiled
# once as a static MinGW library by scripts/install-deps.sh (its random
# numbers come from advapi32, a system DLL).
add_library(sodium INTERFACE)
if(MSVC)
  find_package(unofficial-sodium CONFIG REQUIRED)
  target_link_libraries(sodium INTERFACE unofficial-sodium::sodium)
elseif(WIN32)
  set(ZELTO_SODIUM_DIR "${PROJECT_SOURCE_DIR}/third_party/libsodium-mingw" CACHE PATH
      "libsodium built for MinGW (lib/libsodium.a, include/)")
  if(NOT EXISTS "${ZELTO_SODIUM_DIR}/lib/libsodium.a")
    message(FATAL_ERROR "libsodium for MinGW not found in ${ZELTO_SODIUM_DIR}; run scripts/install-deps.sh")
  endif()
  add_library(sodium_static STATIC IMPORTED)
  set_target_properties(sodium_static PROPERTIES
    IMPORTED_LOCATION "${ZELTO_SODIUM_DIR}/lib/libsodium.a"
    INTERFACE_INCLUDE_DIRECTORIES "${ZELTO_SODIUM_DIR}/include"
    INTERFACE_COMPILE_DEFINITIONS SODIUM_STATIC
    INTERFACE_LINK_LIBRARIES advapi32)
  target_link_libraries(sodium INTERFACE sodium_static)
else()
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
  target_link_libraries(sodium INTERFACE PkgConfig::SODIUM)
endif()
