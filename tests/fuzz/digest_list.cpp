// The digest list as a build with keys reads it: the lines that give a
// digest for a file name.

#include <algorithm>
#include <string>

#include "common/text.hpp"
#include "fuzz_check.hpp"
#include "update/verify/digest_list.hpp"

namespace {

bool is_lower_hex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view list = zelto::fuzz::as_text(data, size);
  const std::string lowered = zelto::text::ascii_lower(list);
  for (const std::string_view line : zelto::text::split_lines(list)) {
    const auto read = zelto::read_digest_list_line(line);
    if (!read) continue;
    FUZZ_CHECK(read->digest.size() == 64);
    FUZZ_CHECK(std::all_of(read->digest.begin(), read->digest.end(), is_lower_hex));
    FUZZ_CHECK(!read->name.empty() && read->name.find('\n') == std::string_view::npos);
    // Written again in sha256sum's binary form, the line reads back the same.
    const std::string again = read->digest + " *" + std::string(read->name);
    const auto reread = zelto::read_digest_list_line(again);
    FUZZ_CHECK(reread && reread->digest == read->digest && reread->name == read->name);
    // Every line read is found, and a list that names a file's digest holds
    // that digest: the named rule is never looser than the search anywhere.
    FUZZ_CHECK(zelto::digest_list_names(list, read->digest, read->name));
    FUZZ_CHECK(zelto::text::contains(lowered, read->digest));
  }
  return 0;
}
