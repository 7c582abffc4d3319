#include "zip_file.hpp"

// Needs the types of ioapi.h, which zip_file.hpp brings in.
#include <iowin32.h>

#include "platform/win32/wide_text.hpp"

namespace zelto::release_tool {
namespace {

// iowin32's wide functions open the path with CreateFileW; minizip reads the
// path only while opening the archive, and copies the functions.
zlib_filefunc64_def wide_file_functions() {
  zlib_filefunc64_def functions{};
  fill_win32_filefunc64W(&functions);
  return functions;
}

}  // namespace

zipFile create_zip_file(const std::string& path) {
  const std::wstring wide = platform::detail::widen(path);
  zlib_filefunc64_def functions = wide_file_functions();
  return zipOpen2_64(wide.c_str(), APPEND_STATUS_CREATE, nullptr, &functions);
}

unzFile open_unzip_file(const std::string& path) {
  const std::wstring wide = platform::detail::widen(path);
  zlib_filefunc64_def functions = wide_file_functions();
  return unzOpen2_64(wide.c_str(), &functions);
}

}  // namespace zelto::release_tool
