#pragma once

#include <string>

#include <unzip.h>
#include <zip.h>

// Opening zip archives by UTF-8 path. minizip's default file functions take
// the C library's narrow file names, which on Windows are in the ANSI code
// page and lose any letter outside it; each system's file gives minizip file
// functions that reach every name the file system can hold.
namespace zelto::release_tool {

// A new archive at `path`, replacing a file there; null on failure.
zipFile create_zip_file(const std::string& path);

// An existing archive; null when it cannot be opened or is not an archive.
unzFile open_unzip_file(const std::string& path);

}  // namespace zelto::release_tool
