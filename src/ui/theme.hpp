#pragma once

#include <imgui.h>

namespace zelto {

// Opaque colour from 8-bit red, green, blue.
inline ImVec4 rgb(int r, int g, int b) {
  return ImVec4(static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f,
                static_cast<float>(b) / 255.0f, 1.0f);
}

namespace colors {
inline const ImVec4 window_background = rgb(28, 29, 34);
inline const ImVec4 panel_background = rgb(28, 29, 34);
inline const ImVec4 deepest_background = rgb(20, 21, 25);
inline const ImVec4 selection = rgb(247, 147, 30);
inline const ImVec4 control_rest = rgb(46, 48, 56);
inline const ImVec4 control_hovered = rgb(62, 65, 76);
inline const ImVec4 control_pressed = rgb(247, 147, 30);
}  // namespace colors

// The toolkit's dark style with the launcher's colours, every size multiplied
// by `scale` (the monitor's scale factor). Replaces the current context's
// style as a whole, so calling it again for a new scale does not compound.
ImGuiStyle themed_style(float scale);

// Installs themed_style(scale) in the current context.
void apply_theme(float scale);

}  // namespace zelto
