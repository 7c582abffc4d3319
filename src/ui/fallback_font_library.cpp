/*
 * Remembers, per path and across calls, what each fallback font file offered, so that files are
 * read as seldom as possible. take_fallbacks walks the candidates and checks each one's Entry
 * first. It reads a file through reader_ only when that file might help, then asks glyphs_in_font
 * which still-missing characters it has. A valid file with none of them keeps its whole coverage
 * from coverage_of, so a later request can skip the file without reading it.
 */
#include "ui/fallback_font_library.hpp"

#include <algorithm>
#include <iterator>
#include <utility>

#include "platform/files.hpp"
#include "ui/font_face.hpp"

namespace zelto {

namespace {

std::vector<bool> coverage_of(const std::string& bytes) {
  // Built once per process: every code point from 0x20 up to coverage_limit, so a lacking file's
  // coverage comes from a single glyphs_in_font pass.
  static const std::vector<char32_t> every = [] {
    std::vector<char32_t> all;
    all.reserve(coverage_limit - 0x20);
    for (char32_t c = 0x20; c < coverage_limit; ++c) all.push_back(c);
    return all;
  }();
  std::vector<bool> has(coverage_limit, false);
  // Each found code point comes from `every`, so it lies below coverage_limit and indexes `has`
  // safely.
  for (char32_t c : glyphs_in_font(bytes, 0, every)) has[c] = true;
  return has;
}

bool has_any(const std::vector<bool>& has, const std::vector<char32_t>& wanted) {
  // Code points at or past the vector's size count as absent; an empty `has` therefore matches
  // nothing.
  return std::any_of(wanted.begin(), wanted.end(),
                     [&](char32_t c) { return c < has.size() && has[c]; });
}

}  // namespace

FallbackFontLibrary::FallbackFontLibrary(Reader reader) : reader_(std::move(reader)) {
  if (!reader_) {
    // The default reader turns a failed read into an absent value, which take_fallbacks marks
    // unusable.
    reader_ = [](const std::string& path) -> std::optional<std::string> {
      auto bytes = platform::read_file(path);
      if (!bytes) return std::nullopt;
      return std::move(bytes.value());
    };
  }
}

FallbackFontLibrary& FallbackFontLibrary::process() {
  // A function-local static, built with the default reader on first use and shared by every later
  // caller.
  static FallbackFontLibrary library;
  return library;
}

std::vector<FontFile> FallbackFontLibrary::take_fallbacks(
    const std::vector<std::string>& candidates, std::vector<char32_t>& missing) {
  std::vector<FontFile> taken;
  for (const std::string& path : candidates) {
    // Once every character is found, the remaining candidates are left unread.
    if (missing.empty()) break;
    auto known = entries_.find(path);
    if (known != entries_.end()) {
      const Entry& entry = known->second;
      if (entry.state == Entry::State::unusable) continue;
      // A file that lacked everything asked of it before is read again only
      // to be used, when it has a character that is missing now.
      if (entry.state == Entry::State::lacking && !has_any(entry.has, missing)) continue;
      // A file handed over is asked for again only by other fonts than the
      // ones holding it (the callers leave out their own files).
    }
    // This creates the entry for a new path; every branch below then sets its state.
    Entry& entry = entries_[path];
    ++entry.reads;
    auto bytes = reader_(path);
    if (!bytes) {
      entry.state = Entry::State::unusable;
      continue;
    }
    // The result keeps the order of `missing`, so it is sorted too, as set_difference requires.
    const std::vector<char32_t> found = glyphs_in_font(*bytes, 0, missing);
    if (found.empty()) {
      // A valid font without the wanted characters becomes lacking and keeps its coverage; a file
      // the rasteriser refuses is never read again.
      entry.state = is_usable_font(*bytes) ? Entry::State::lacking : Entry::State::unusable;
      entry.has = entry.state == Entry::State::lacking ? coverage_of(*bytes) : std::vector<bool>{};
      continue;
    }
    std::vector<char32_t> left;
    // For example, missing {0x41, 0x4E00} and found {0x4E00} leave {0x41}.
    std::set_difference(missing.begin(), missing.end(), found.begin(), found.end(),
                        std::back_inserter(left));
    missing = std::move(left);
    entry.state = Entry::State::handed_over;
    entry.has.clear();
    taken.push_back(FontFile{path, std::move(*bytes)});
  }
  return taken;
}

int FallbackFontLibrary::reads(const std::string& path) const {
  auto known = entries_.find(path);
  return known == entries_.end() ? 0 : known->second.reads;
}

}  // namespace zelto
