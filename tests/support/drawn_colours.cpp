/*
 * Reads back the vertices of the last rendered Dear ImGui frame through ImGui::GetDrawData and
 * collects their colours with the alpha byte cleared, so tests can ask which colours were painted
 * in or around an item. Both functions expect ImGui::Render to have run in the current context,
 * since the draw data pointer is used directly.
 */
#include "support/drawn_colours.hpp"

namespace zelto::testing {

std::set<ImU32> colours_within(const ItemRect& rect) {
  std::set<ImU32> found;
  const ImDrawData* data = ImGui::GetDrawData();
  for (int i = 0; i < data->CmdListsCount; ++i) {
    for (const ImDrawVert& v : data->CmdLists[i]->VtxBuffer) {
      // The one-pixel margin keeps border and antialiasing vertices that sit just outside the
      // rectangle's edge.
      if (v.pos.x >= rect.min.x - 1.0f && v.pos.x <= rect.max.x + 1.0f &&
          v.pos.y >= rect.min.y - 1.0f && v.pos.y <= rect.max.y + 1.0f) {
        // With alpha cleared, a colour compares equal whatever its transparency, which matches
        // opaque() building colours with alpha 0.
        found.insert(v.col & ~IM_COL32_A_MASK);
      }
    }
  }
  return found;
}

std::set<ImU32> colours_around(const ItemRect& rect, float width) {
  std::set<ImU32> found;
  const ImDrawData* data = ImGui::GetDrawData();
  for (int i = 0; i < data->CmdListsCount; ++i) {
    for (const ImDrawVert& v : data->CmdLists[i]->VtxBuffer) {
      // near covers the rectangle grown by width on every side, edges included.
      const bool near = v.pos.x >= rect.min.x - width && v.pos.x <= rect.max.x + width &&
                        v.pos.y >= rect.min.y - width && v.pos.y <= rect.max.y + width;
      // inside uses strict bounds, so a vertex exactly on the rectangle's edge counts as around
      // it.
      const bool inside = v.pos.x > rect.min.x && v.pos.x < rect.max.x && v.pos.y > rect.min.y &&
                          v.pos.y < rect.max.y;
      if (near && !inside) found.insert(v.col & ~IM_COL32_A_MASK);
    }
  }
  return found;
}

}  // namespace zelto::testing
