#pragma once

#include <imgui.h>

namespace zelto {

// Where a frame placed one of its items, in pixels.
struct ItemRect {
  ImVec2 min;
  ImVec2 max;
  ImVec2 center() const { return ImVec2((min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f); }
};

}  // namespace zelto
