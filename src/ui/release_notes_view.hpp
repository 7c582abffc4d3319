#pragma once

#include <optional>

#include "release/github_release.hpp"

namespace zelto {

class Fonts;

// Draws the contents of the notes frame: heading with the publication date,
// a separator, and the scrollable notes text. `height` is the frame's height
// in pixels, its 16-point margins included.
void draw_release_notes(const std::optional<GitHubRelease>& release, float height,
                        const Fonts& fonts, float scale);

}  // namespace zelto
