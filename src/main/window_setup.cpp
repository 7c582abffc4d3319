/*
 * Supplies the window shell's options and its creation step. The step loads fonts only for the
 * glyphs this startup state will show, applies the theme at scale 1, then gives the state and
 * fonts to the application object.
 */
#include "main/window_setup.hpp"

#include <utility>

#include "icon_png.hpp"
#include "ui/fonts.hpp"
#include "ui/launcher_app.hpp"
#include "ui/png_image.hpp"
#include "ui/theme.hpp"
#include "ui/window_glyphs.hpp"

namespace zelto {

// The minimum size stays below the initial 540 by 450 so the window can shrink a little; the icon
// is decoded from the embedded PNG on every call.
WindowOptions window_options(bool installed_program_found) {
  WindowOptions options;
  options.title = installed_program_found ? "Zelto Update" : "Cài đặt Zelto";
  options.width = 540.0f;
  options.height = 450.0f;
  options.min_width = 480.0f;
  options.min_height = 390.0f;
  options.icon = decode_png(assets::icon_png());
  return options;
}

std::unique_ptr<ShellApp> create_app(GuiHost&, StartupState state) {
  // Rasterised once, by the shell's first set_scale, for what this window shows.
  Fonts fonts = load_fonts(window_glyph_needs(state));
  apply_theme(1.0f);
  return std::make_unique<LauncherApp>(std::move(state), std::move(fonts));
}

}  // namespace zelto
