#pragma once

#include <imgui.h>

#include <set>

#include "ui/item_rect.hpp"

// What the last Dear ImGui frame drew, read back from its draw data.
namespace zelto::testing {

// The colours, without their alpha, of every vertex that the last frame drew
// within `rect` (and its one-pixel edge): fills, borders and label glyphs.
std::set<ImU32> colours_within(const ItemRect& rect);

// The colours the last frame drew in a band `width` pixels wide just outside `rect`.
std::set<ImU32> colours_around(const ItemRect& rect, float width);

inline ImU32 opaque(int r, int g, int b) {
  return IM_COL32(r, g, b, 0);
}

}  // namespace zelto::testing
