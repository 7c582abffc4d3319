#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zelto {

// What a partly downloaded package in the stage folder was being downloaded
// as. Written beside the file, so that a later run continues the file only
// when it downloads the very same asset of the very same release.
struct PartialDownload {
  std::string address;     // the asset's download address
  std::uint64_t size = 0;  // the size the release announced for it
  std::string tag;         // the release's tag
  std::string file;        // the file's name in the stage folder
  friend bool operator==(const PartialDownload&, const PartialDownload&) = default;
};

// The record's name in the stage folder: neither a package name (those end
// with ".zip" or ".exe") nor a digest list's or its signature's (those hold
// "sha256").
inline constexpr std::string_view partial_record_name = "partial-download.txt";

// The record's text: a header line, then "address=", "size=", "tag=" and
// "file=" lines in that order, each ended by a line feed. Absent when a field
// cannot be written so that it reads back the same: invalid UTF-8, a control
// character, or an empty address or file name.
std::optional<std::string> partial_record_text(const PartialDownload& download);

// Reads a record back. It comes from a folder anyone logged in as the user
// can write to, so only the exact form partial_record_text writes is
// accepted; anything else is absent, and the partial file is then not used.
std::optional<PartialDownload> read_partial_record(std::string_view text);

}  // namespace zelto
