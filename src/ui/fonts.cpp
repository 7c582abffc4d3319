#include "ui/fonts.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>

#include "platform/environment.hpp"
#include "platform/files.hpp"
#include "platform/font_paths.hpp"
#include "platform/paths.hpp"
#include "ui/font_check.hpp"

namespace zelto {

namespace {

// Format characters that have no look of their own: zero-width space and
// joiners, direction marks, word joiner, variation selectors (as in an emoji
// followed by U+FE0F), byte order mark. Where no font has them they are drawn
// as nothing rather than as U+FFFD.
bool is_invisible(char32_t c) {
  return (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2060 && c <= 0x2064) || (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFEFF;
}

std::vector<char32_t> codepoints(const ImFontGlyphRangesBuilder& builder) {
  std::vector<char32_t> out;
  for (int word = 0; word < builder.UsedChars.Size; ++word) {
    const ImU32 bits = builder.UsedChars[word];
    if (bits == 0) continue;
    for (int bit = 0; bit < 32; ++bit) {
      if (bits & (1u << bit)) out.push_back(static_cast<char32_t>(word * 32 + bit));
    }
  }
  return out;
}

// The toolkit's range list (pairs of first and last, ending in 0) for the
// sorted code points `a` and `b` together.
ImVector<ImWchar> ranges_of(const std::vector<char32_t>& a, const std::vector<char32_t>& b = {}) {
  ImFontGlyphRangesBuilder builder;
  for (const auto* list : {&a, &b}) {
    for (char32_t c : *list) builder.AddChar(static_cast<ImWchar>(c));
  }
  ImVector<ImWchar> out;
  builder.BuildRanges(&out);
  return out;
}

std::vector<char32_t> without(const std::vector<char32_t>& all, const std::vector<char32_t>& gone) {
  std::vector<char32_t> out;
  std::set_difference(all.begin(), all.end(), gone.begin(), gone.end(), std::back_inserter(out));
  return out;
}

// A font's copy of the file data, handed to the atlas without ownership: the
// atlas forgets it right after building (ClearInputData), so it never outlives
// this object.
void* font_data(const FontFile& file) {
  return const_cast<char*>(file.bytes.data());
}

}  // namespace

GlyphNeeds glyph_needs(const std::vector<std::string_view>& texts, std::string_view notes) {
  static const ImWchar extra[] = {
      0x2000, 0x206F,  // general punctuation: – — ‘ ’ “ ” • …
      0x2192, 0x2192,  // →
      0xFFFD, 0xFFFD,  // shown for characters that no font has
      0,
  };
  ImFontGlyphRangesBuilder written;
  for (std::string_view text : texts) written.AddText(text.data(), text.data() + text.size());
  ImFontGlyphRangesBuilder everywhere = written;
  ImFontAtlas scratch;
  everywhere.AddRanges(scratch.GetGlyphRangesVietnamese());
  everywhere.AddRanges(extra);

  GlyphNeeds needs;
  needs.everywhere = codepoints(everywhere);
  const char* p = notes.data();
  const char* end = notes.data() + notes.size();
  while (p < end && needs.notes.size() < max_notes_glyphs) {
    unsigned int c = 0;
    p += ImTextCharFromUtf8(&c, p, end);
    if (c == 0 || c > IM_UNICODE_CODEPOINT_MAX || written.GetBit(c)) continue;
    written.SetBit(c);
    if (!everywhere.GetBit(c)) needs.notes.push_back(static_cast<char32_t>(c));
  }
  std::sort(needs.notes.begin(), needs.notes.end());
  needs.written = codepoints(written);
  return needs;
}

namespace {

std::vector<std::string> windows_fonts(const std::optional<std::string>& windir,
                                       std::initializer_list<const char*> names) {
  const std::string base = platform::join_path(windir.value_or("C:\\Windows"), "Fonts");
  std::vector<std::string> paths;
  for (const char* name : names) paths.push_back(platform::join_path(base, name));
  return paths;
}

}  // namespace

std::vector<std::string> system_font_candidates(const std::optional<std::string>& windir) {
  return windows_fonts(windir, {"segoeui.ttf", "tahoma.ttf", "arial.ttf"});
}

std::vector<std::string> fallback_font_candidates(const std::optional<std::string>& windir) {
  // Segoe UI Symbol: arrows, maths, check marks, stars, monochrome emoji.
  // Microsoft YaHei: Chinese with kana; Malgun Gothic: Korean.
  return windows_fonts(windir, {"seguisym.ttf", "msyh.ttc", "malgun.ttf"});
}

std::optional<FontFile> first_usable_font(const std::vector<std::string>& candidates) {
  for (const std::string& path : candidates) {
    auto bytes = platform::read_file(path);
    if (bytes && is_usable_font(bytes.value())) return FontFile{path, std::move(bytes.value())};
  }
  return std::nullopt;
}

void Fonts::build(float scale) {
  if (!(scale > 0.0f) || !std::isfinite(scale)) scale = 1.0f;
  ImFontAtlas* atlas = ImGui::GetIO().Fonts;
  atlas->Clear();
  built_.clear();

  // The toolkit keeps pointers to the range lists until the atlas is built.
  const ImVector<ImWchar> everywhere = ranges_of(needs_.everywhere);
  const ImVector<ImWchar> with_notes = ranges_of(needs_.everywhere, needs_.notes);

  // Each font's em size for a line one pixel high.
  const float main_em =
      main_ ? em_size_for_line_height(main_->bytes, 0, 1.0f).value_or(0.0f) : 0.0f;
  std::vector<float> fallback_em;
  for (const FontFile& fallback : fallbacks_)
    fallback_em.push_back(em_size_for_line_height(fallback.bytes, 0, 1.0f).value_or(0.0f));

  for (float points : font_sizes_pt) {
    const ImWchar* ranges = points == notes_font_pt ? with_notes.Data : everywhere.Data;
    ImFontConfig config;
    config.SizePixels = points * scale;
    config.FontDataOwnedByAtlas = false;
    std::snprintf(config.Name, sizeof(config.Name), "%s %.1fpt", system_font_key,
                  static_cast<double>(points));
    ImFont* font = nullptr;
    if (main_) {
      font = atlas->AddFontFromMemoryTTF(font_data(*main_), static_cast<int>(main_->bytes.size()),
                                         config.SizePixels, &config, ranges);
    } else {
      font = atlas->AddFontDefault(&config);
    }
    // The first font that has a character draws it; later ones are asked
    // only for what the fonts before them lack, with letters as large as the
    // main font's: the toolkit sizes each font by its line, and the lines of
    // CJK fonts are much taller for the same letter size.
    config.MergeMode = true;
    const float em = main_ ? config.SizePixels * main_em : 0.0f;
    for (std::size_t i = 0; i < fallbacks_.size(); ++i) {
      const float size =
          em > 0.0f && fallback_em[i] > 0.0f ? em / fallback_em[i] : config.SizePixels;
      atlas->AddFontFromMemoryTTF(font_data(fallbacks_[i]),
                                  static_cast<int>(fallbacks_[i].bytes.size()), size, &config,
                                  ranges);
    }
    built_.emplace_back(points, font);
  }
  const bool built = atlas->Build();
  atlas->ClearInputData();
  if (!built && (main_ || !fallbacks_.empty())) {
    // Checked files should always build; if one does not, the toolkit's own
    // font is better than none.
    main_.reset();
    fallbacks_.clear();
    build(scale);
    return;
  }
  for (const auto& [points, font] : built_) {
    bool added = false;
    for (const auto* list : {&needs_.everywhere, &needs_.notes}) {
      for (char32_t c : *list) {
        if (is_invisible(c) && font->FindGlyphNoFallback(static_cast<ImWchar>(c)) == nullptr) {
          font->AddGlyph(nullptr, static_cast<ImWchar>(c), 0, 0, 0, 0, 0, 0, 0, 0, 0);
          added = true;
        }
      }
    }
    if (added) font->BuildLookupTable();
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

Fonts load_fonts(GlyphNeeds needs) {
  const auto windir = platform::get_env("WINDIR");
  auto main = first_usable_font(system_font_candidates(windir));
  if (!main) main = first_usable_font(platform::fallback_font_paths());

  std::vector<char32_t> wanted = needs.written;
  // Line feeds and other controls are layout, never drawn.
  auto never_drawn = [](char32_t c) {
    return c < 0x20 || (c >= 0x7F && c < 0xA0) || is_invisible(c);
  };
  wanted.erase(std::remove_if(wanted.begin(), wanted.end(), never_drawn), wanted.end());
  std::vector<char32_t> missing =
      main ? without(wanted, glyphs_in_font(main->bytes, 0, wanted)) : wanted;

  std::vector<std::string> candidates = fallback_font_candidates(windir);
  for (std::string& path : platform::coverage_font_paths()) candidates.push_back(std::move(path));
  std::vector<FontFile> fallbacks;
  for (const std::string& path : candidates) {
    if (missing.empty()) break;
    if (main && platform::same_path(path, main->path)) continue;
    auto bytes = platform::read_file(path);
    if (!bytes) continue;
    const std::vector<char32_t> found = glyphs_in_font(bytes.value(), 0, missing);
    if (found.empty()) continue;
    missing = without(missing, found);
    fallbacks.push_back(FontFile{path, std::move(bytes.value())});
  }
  return Fonts(std::move(main), std::move(fallbacks), std::move(needs));
}

}  // namespace zelto
