#pragma once

#include <string>
#include <vector>

#include "common/result.hpp"

// Zip archives through minizip (zlib's own zip code, as Debian ships it).
namespace zelto::release_tool {

struct ZipEntry {
  std::string name;  // path inside the archive, "/"-separated
  std::string bytes;
  friend bool operator==(const ZipEntry&, const ZipEntry&) = default;
};

// Seconds since 1970 (UTC) stamped on every entry.
using ZipTime = long long;

// Writes a new archive at `path` (replacing a file there), each entry
// deflated and marked as an executable regular file for unpackers that keep
// Unix modes. The error is a one-line description.
Status<> write_zip(const std::string& path, const std::vector<ZipEntry>& entries, ZipTime time);

// Every file entry with its contents, in archive order; each entry's CRC is
// checked while reading. Fails on anything minizip cannot read.
Result<std::vector<ZipEntry>> read_zip(const std::string& path);

}  // namespace zelto::release_tool
