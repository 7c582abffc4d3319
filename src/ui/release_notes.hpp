#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "release/github_release.hpp"

namespace zelto {

// The lines of a release body that describe changes, each as "• " + text.
// Download tables, digest files, platform headings and boilerplate go.
std::vector<std::string> clean_release_notes(std::string_view body);

// What the notes area shows: the cleaned notes, a built-in text naming the
// tag when nothing is left, or the no-connection notice without a release.
std::string notes_text(const std::optional<GitHubRelease>& release);

// "2026-11-28T07:30:00Z" -> "28/11/2026"; anything not of three dash-separated
// parts is shown as it is (up to a "T").
std::string release_date_text(std::string_view published_at);

}  // namespace zelto
