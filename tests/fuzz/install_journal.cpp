// The install journal as read by a start after a kill: whatever it holds, a
// journal read back is written again to the same text, and every text that
// is written reads back to the same journal.

#include <string>

#include "fuzz_check.hpp"
#include "update/install/install_journal.hpp"

namespace {

bool same(const zelto::InstallJournal& a, const zelto::InstallJournal& b) {
  if (a.committed != b.committed || a.files.size() != b.files.size() || a.run != b.run ||
      a.leftovers != b.leftovers) {
    return false;
  }
  for (std::size_t i = 0; i < a.files.size(); ++i) {
    if (a.files[i].target != b.files[i].target || a.files[i].aside != b.files[i].aside ||
        a.files[i].copy != b.files[i].copy || a.files[i].progress != b.files[i].progress) {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = zelto::fuzz::as_text(data, size);
  if (const auto journal = zelto::parse_install_journal(input)) {
    for (const auto& file : journal->files) FUZZ_CHECK(!file.target.empty());
    const auto text = zelto::install_journal_text(*journal);
    FUZZ_CHECK(text.has_value());
    FUZZ_CHECK(*text == input);
  }
  // The input's halves as one file's target and aside.
  const std::size_t half = input.size() / 2;
  const zelto::InstallJournal made{
      size % 2 == 0, {{std::string(input.substr(0, half)), std::string(input.substr(half))}}};
  if (const auto text = zelto::install_journal_text(made)) {
    const auto read = zelto::parse_install_journal(*text);
    FUZZ_CHECK(read.has_value());
    FUZZ_CHECK(same(*read, made));
  }
  return 0;
}
