#include "zip_file.hpp"

namespace zelto::release_tool {

// File names are bytes here: the UTF-8 path is the name.
zipFile create_zip_file(const std::string& path) {
  return zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
}

unzFile open_unzip_file(const std::string& path) {
  return unzOpen64(path.c_str());
}

}  // namespace zelto::release_tool
