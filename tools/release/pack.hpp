#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/result.hpp"
#include "pack_plan.hpp"
#include "zip_archive.hpp"

namespace zelto::release_tool {

struct PackedRelease {
  std::string package_path;      // OUT/zelto-windows-x64.zip
  std::string digest_list_path;  // OUT/SHA256SUMS.txt
  std::string digest;            // the package's SHA-256
  std::uint64_t size = 0;        // the package's size in bytes
  std::vector<std::string> entries;
};

// Reads the planned files, writes the package and its digest list into
// `out_dir`, and reads the package back before putting it in place: the
// archive must give back every file unchanged, and the launcher's own rules
// must choose the package and the digest list and find zelto.exe in it.
// A failure leaves no partly written file behind.
Result<PackedRelease> pack_release(const PackPlan& plan, const std::string& out_dir, ZipTime time);

}  // namespace zelto::release_tool
