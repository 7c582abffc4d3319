#pragma once

#include "ui/startup_state.hpp"
#include "ui/fonts.hpp"

namespace zelto {

// The characters the window can draw for what startup found: the header and
// button texts in every state the window can reach, the tag, the date and
// the cleaned notes (these last only in the notes size). The release never
// changes while the window is open, so this is known before the first frame.
GlyphNeeds window_glyph_needs(const StartupState& state);

}  // namespace zelto
