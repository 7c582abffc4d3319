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
#include "ui/fallback_font_library.hpp"
#include "ui/font_face.hpp"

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

// Adds `file` to the atlas without a copy of its bytes. The toolkit copies
// every file it does not own, once per font added, which is eight copies of a
// 19 MB CJK font; so the file goes in as owned, and the atlas's record of it
// is then marked as borrowed, so that the toolkit never frees it. The atlas
// forgets the record right after building (ClearInputData), so the bytes,
// which stay with the Fonts object, outlive every use.
ImFont* add_font(ImFontAtlas& atlas, const FontFile& file, float size, ImFontConfig config,
                 const ImWchar* ranges) {
  config.FontDataOwnedByAtlas = true;
  ImFont* font =
      atlas.AddFontFromMemoryTTF(const_cast<char*>(file.bytes.data()),
                                 static_cast<int>(file.bytes.size()), size, &config, ranges);
  atlas.ConfigData.back().FontDataOwnedByAtlas = false;
  return font;
}

// Line feeds and other controls are layout, never drawn.
bool never_drawn(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c < 0xA0) || is_invisible(c);
}

std::vector<char32_t> merged(const std::vector<char32_t>& a, const std::vector<char32_t>& b) {
  std::vector<char32_t> out;
  std::set_union(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
  return out;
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
    std::snprintf(config.Name, sizeof(config.Name), "%s %.1fpt", system_font_key,
                  static_cast<double>(points));
    ImFont* font = nullptr;
    if (main_) {
      font = add_font(*atlas, *main_, config.SizePixels, config, ranges);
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
      add_font(*atlas, fallbacks_[i], size, config, ranges);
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

std::vector<std::string> fallback_search_paths() {
  std::vector<std::string> paths = fallback_font_candidates(platform::get_env("WINDIR"));
  for (std::string& path : platform::coverage_font_paths()) paths.push_back(std::move(path));
  return paths;
}

namespace {

// The search paths without the files of `held`, the fonts already loaded.
std::vector<std::string> search_paths_without(const std::vector<const FontFile*>& held) {
  std::vector<std::string> paths = fallback_search_paths();
  std::erase_if(paths, [&](const std::string& path) {
    return std::any_of(held.begin(), held.end(),
                       [&](const FontFile* file) { return platform::same_path(path, file->path); });
  });
  return paths;
}

}  // namespace

bool Fonts::add_text(std::string_view text, FallbackFontLibrary* library) {
  ImFontGlyphRangesBuilder builder;
  builder.AddText(text.data(), text.data() + text.size());
  std::vector<char32_t> added = without(codepoints(builder), needs_.everywhere);
  std::erase_if(added, [](char32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); });
  if (added.empty()) return false;
  needs_.everywhere = merged(needs_.everywhere, added);
  needs_.written = merged(needs_.written, added);

  std::vector<char32_t> missing = added;
  std::erase_if(missing, is_invisible);
  // An invisible character gets an empty glyph of its own at the next build.
  const bool invisible = missing.size() < added.size();
  const std::size_t visible = missing.size();
  if (main_) missing = without(missing, glyphs_in_font(main_->bytes, 0, missing));
  for (const FontFile& fallback : fallbacks_) {
    if (missing.empty()) break;
    missing = without(missing, glyphs_in_font(fallback.bytes, 0, missing));
  }
  if (!missing.empty()) {
    FallbackFontLibrary& from = library != nullptr ? *library : FallbackFontLibrary::process();
    std::vector<const FontFile*> held;
    if (main_) held.push_back(&*main_);
    for (const FontFile& fallback : fallbacks_) held.push_back(&fallback);
    for (FontFile& file : from.take_fallbacks(search_paths_without(held), missing))
      fallbacks_.push_back(std::move(file));
  }
  return invisible || missing.size() < visible;
}

Fonts load_fonts(GlyphNeeds needs, FallbackFontLibrary* library) {
  const auto windir = platform::get_env("WINDIR");
  auto main = first_usable_font(system_font_candidates(windir));
  if (!main) main = first_usable_font(platform::fallback_font_paths());

  std::vector<char32_t> missing = needs.written;
  std::erase_if(missing, never_drawn);
  if (main) missing = without(missing, glyphs_in_font(main->bytes, 0, missing));

  FallbackFontLibrary& from = library != nullptr ? *library : FallbackFontLibrary::process();
  std::vector<const FontFile*> held;
  if (main) held.push_back(&*main);
  std::vector<FontFile> fallbacks = from.take_fallbacks(search_paths_without(held), missing);
  return Fonts(std::move(main), std::move(fallbacks), std::move(needs));
}

}  // namespace zelto
