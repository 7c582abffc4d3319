#include "ui/fonts.hpp"

#include <imgui.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/environment.hpp"
#include "platform/files.hpp"
#include "platform/font_paths.hpp"
#include "platform/paths.hpp"

namespace zelto {

namespace {

// Vietnamese letters plus the symbols the screen writes (bullet, arrow,
// ellipsis) and the rest of the punctuation block, since release notes are
// full of dashes and typographic quotes. The toolkit keeps a pointer to this
// table, so it must be static.
const ImWchar* glyph_ranges() {
  static const ImVector<ImWchar> ranges = [] {
    constexpr ImWchar extra[] = {
        0x2000, 0x206F,  // general punctuation: – — ‘ ’ “ ” • …
        0x2192, 0x2192,  // →
        0xFFFD, 0xFFFD,  // replacement character for undecodable tool output
        0,
    };
    ImFontGlyphRangesBuilder builder;
    ImFontAtlas scratch;
    builder.AddRanges(scratch.GetGlyphRangesVietnamese());
    builder.AddRanges(extra);
    ImVector<ImWchar> out;
    builder.BuildRanges(&out);
    return out;
  }();
  return ranges.Data;
}

}  // namespace

std::vector<std::string> system_font_candidates(const std::optional<std::string>& windir) {
  const std::string base = platform::join_path(windir.value_or("C:\\Windows"), "Fonts");
  return {platform::join_path(base, "segoeui.ttf"), platform::join_path(base, "tahoma.ttf"),
          platform::join_path(base, "arial.ttf")};
}

std::optional<FontFile> first_readable_font(const std::vector<std::string>& candidates) {
  for (const std::string& path : candidates) {
    auto bytes = platform::read_file(path);
    if (bytes && !bytes.value().empty()) return FontFile{path, std::move(bytes.value())};
  }
  return std::nullopt;
}

void Fonts::build(float scale) {
  if (!(scale > 0.0f) || !std::isfinite(scale)) scale = 1.0f;
  ImFontAtlas* atlas = ImGui::GetIO().Fonts;
  atlas->Clear();
  built_.clear();

  // The atlas owns one copy of the font file, freed when the atlas is cleared
  // or destroyed; every further size borrows that copy. Borrowing from `file_`
  // instead would leave the atlas pointing into this object, which the window
  // shell may destroy before the GUI context.
  void* shared_data = nullptr;
  for (float points : font_sizes_pt) {
    ImFontConfig config;
    config.SizePixels = points * scale;
    std::snprintf(config.Name, sizeof(config.Name), "%s %.1fpt", system_font_key,
                  static_cast<double>(points));
    ImFont* font = nullptr;
    if (file_) {
      const int size = static_cast<int>(file_->bytes.size());
      if (shared_data == nullptr) {
        shared_data = IM_ALLOC(file_->bytes.size());
        std::memcpy(shared_data, file_->bytes.data(), file_->bytes.size());
        config.FontDataOwnedByAtlas = true;
      } else {
        config.FontDataOwnedByAtlas = false;
      }
      font = atlas->AddFontFromMemoryTTF(shared_data, size, config.SizePixels, &config,
                                         glyph_ranges());
    } else {
      font = atlas->AddFontDefault(&config);
    }
    built_.emplace_back(points, font);
  }
  if (!atlas->Build() && file_) {
    // The file was not a font the rasteriser accepts: keep the toolkit's own.
    file_.reset();
    build(scale);
  }
}

ImFont* Fonts::get(float points) const {
  ImFont* best = nullptr;
  float best_distance = 0.0f;
  for (const auto& [size, font] : built_) {
    const float distance = std::fabs(size - points);
    if (best == nullptr || distance < best_distance) {
      best = font;
      best_distance = distance;
    }
  }
  // Before the first build the context's current font stands in.
  return best != nullptr ? best : ImGui::GetFont();
}

Fonts install_system_font() {
  auto file = first_readable_font(system_font_candidates(platform::get_env("WINDIR")));
  if (!file) file = first_readable_font(platform::fallback_font_paths());
  Fonts fonts(std::move(file));
  fonts.build(1.0f);
  return fonts;
}

}  // namespace zelto
