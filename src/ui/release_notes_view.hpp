#pragma once

#include <optional>
#include <string>

#include "release/github_release.hpp"
#include "ui/item_rect.hpp"
#include "ui/keyboard_focus.hpp"
#include "ui/wrapped_text.hpp"

namespace zelto {

class Fonts;

// The heading of the notes frame, also the notes area's name.
inline constexpr const char notes_heading[] = "Bản cập nhật này có gì mới:";

// Where the notes frame's texts were drawn, in pixels.
struct NotesItems {
  std::optional<ItemRect> heading;
  std::optional<ItemRect> date;  // absent without a publication date
  std::optional<ItemRect> text;  // the notes' scroll area
};

// The contents of the notes frame: heading with the publication date, a
// separator, and the scrollable notes text.
//
// The release does not change while the window is open, so its notes are
// cleaned once and wrapped once per width, and each frame draws only the
// visible lines: a release body may hold 125,000 characters.
class ReleaseNotesView {
 public:
  // Draws for `release`; `height` is the frame's height in pixels, its
  // 16-point margins included. `scroll` moves the notes by a line, a page
  // or to either end, as the keyboard asked.
  NotesItems draw(const std::optional<GitHubRelease>& release, float height, const Fonts& fonts,
                  float scale, NotesScroll scroll = NotesScroll::none);

  // The notes text the last frame drew (lines joined by line feeds).
  const std::string& text() const { return notes_.text(); }

  // To be called when the fonts have been built again.
  void forget_layouts() { notes_.forget_layouts(); }

 private:
  // The notes text for `release`, cleaned again only if it is not the release
  // the current text was made from.
  WrappedText& notes_for(const std::optional<GitHubRelease>& release);

  struct Source {
    std::string tag_name;
    std::string body;
    bool operator==(const Source&) const = default;
  };
  bool cleaned_ = false;          // notes_ holds the text made from source_
  std::optional<Source> source_;  // none: made without a release
  WrappedText notes_;
};

}  // namespace zelto
