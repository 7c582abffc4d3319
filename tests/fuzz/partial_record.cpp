// The record beside a partial package, as read back from the stage folder:
// only the one form the launcher writes is accepted, so whatever is read
// writes back to the very same bytes, and whatever is written reads back.

#include <string>

#include "fuzz_check.hpp"
#include "update/fetch/partial_record.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = zelto::fuzz::as_text(data, size);
  const auto record = zelto::read_partial_record(text);
  if (record) {
    const auto written = zelto::partial_record_text(*record);
    FUZZ_CHECK(written.has_value());
    FUZZ_CHECK(*written == text);
  }
  // The input's halves as an address and a tag: written only when they read back.
  const std::size_t half = size / 2;
  const zelto::PartialDownload made{std::string(text.substr(0, half)), size,
                                    std::string(text.substr(half)), "zelto-windows.zip"};
  if (const auto written = zelto::partial_record_text(made)) {
    FUZZ_CHECK(zelto::read_partial_record(*written) == made);
  }
  return 0;
}
