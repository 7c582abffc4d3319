// The name a downloaded asset is stored under in the stage folder, from the
// asset name the release service gives.

#include <string>

#include "fuzz_check.hpp"
#include "update/fetch/asset_file_name.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view name = zelto::fuzz::as_text(data, size);
  const auto stored = zelto::asset_file_name(name);
  if (!stored) return 0;
  // One plain component: it cannot name a folder, a drive, a stream or
  // anything outside the stage folder, and is not cut short by a NUL.
  FUZZ_CHECK(!stored->empty());
  FUZZ_CHECK(stored->find_first_of(std::string_view("/\\:\0", 4)) == std::string::npos);
  FUZZ_CHECK(*stored != "." && *stored != "..");
  // It is the last part of the name.
  FUZZ_CHECK(name.ends_with(*stored));
  return 0;
}
