/*
 * Gathers every string the window can draw for the startup result and turns them into glyph needs,
 * so that fonts can be built before the first frame.
 */
#include "ui/window_glyphs.hpp"

#include <string>
#include <vector>

#include "ui/release_notes.hpp"
#include "ui/screen_model.hpp"

namespace zelto {

GlyphNeeds window_glyph_needs(const StartupState& state) {
  const std::optional<GitHubRelease>& release = state.release;
  std::vector<std::string> texts;
  // A finished first installation turns the window into the installed one,
  // showing the new version as the current one.
  for (bool installed : {false, true}) {
    // Both the installed version and the release tag are tried as the version, in both installed
    // states.
    for (const std::string& version :
         {state.installed_version, release ? release->tag_name : std::string()}) {
      const HeaderText header = header_text(installed, version, release);
      texts.push_back(header.title);
      for (const auto* line : {&header.latest_line, &header.current_version, &header.new_version})
        if (*line) texts.push_back(**line);
    }
    // Each state adds both the idle and the busy update labels.
    for (bool busy : {false, true})
      texts.push_back(button_row(installed, release, busy).update_label);
  }
  if (release) {
    texts.push_back(release->tag_name);
    texts.push_back(release_date_text(release->published_at));
  }
  // The notes are passed apart from the other texts.
  return glyph_needs(std::vector<std::string_view>(texts.begin(), texts.end()),
                     notes_text(release));
}

}  // namespace zelto
