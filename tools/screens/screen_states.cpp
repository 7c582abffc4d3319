/*
 * Builds the named sample states that the screenshot tool opens the update window in.
 * offered_release supplies one release fixture, and installed pairs a release with installed
 * version 0.2.3 and a program path. screen_state picks the startup data and window fields for a
 * name, or returns nothing for an unknown name. apply then copies the window fields into a
 * LauncherApp that was created from that startup data.
 */
#include "screen_states.hpp"

#include "main/sample_release.hpp"
#include "ui/launcher_app.hpp"

namespace zelto::screens {
namespace {

constexpr const char* program_path = "C:\\Users\\demo\\AppData\\Local\\Zelto\\app\\zelto.exe";

GitHubRelease offered_release() {
  GitHubRelease release;
  release.tag_name = "v0.2.4";
  release.published_at = "2026-11-28T07:30:00Z";
  // A body as releases are usually written: the download table, the digest
  // file and the changelog link are filtered out of the notes.
  release.body =
      "## Zelto v0.2.4\r\n"
      "### Có gì mới\r\n"
      "- Sửa lỗi đồng bộ khi mạng chập chờn.\r\n"
      "- Tăng tốc khởi động trên máy cũ.\r\n"
      "* Thêm phím tắt Ctrl+K để tìm nhanh.\r\n\r\n"
      "### Downloads\r\n"
      "- zelto-windows-x64.zip\r\n"
      "- SHA256SUMS.txt\r\n"
      "Full changelog: https://github.com/pellam27/Zelto-Releases/compare/v0.2.3...v0.2.4";
  release.assets = {
      {"zelto-windows-x64.zip", 12582912, "https://example.invalid/zelto-windows-x64.zip"},
      {"SHA256SUMS.txt", 190, "https://example.invalid/SHA256SUMS.txt"}};
  return release;
}

// Notes as people write them in many languages: every character here is in
// DejaVu Sans or Noto Sans CJK, so none may show as U+FFFD.
GitHubRelease release_in_many_scripts() {
  // Keeps the tag, date and assets of the offered release; only the notes change.
  GitHubRelease release = offered_release();
  release.body =
      "- Tiếng Việt: sửa lỗi đồng bộ, nhanh hơn gấp đôi\n"
      "- Symbols: 5 € ✓ ← → ≤ ≥ ∞ ™ ★ ⇒ ❤\n"
      "- Ελληνικά: Γρηγορότερη εκκίνηση\n"
      "- Русский: Быстрее запуск, меньше памяти\n"
      "- Polski: Zażółć gęślą jaźń; ő š ž ğ ş İ\n"
      "- 中文：启动更快  日本語：起動が速く  한국어: 더 빠른 시작";
  return release;
}

StartupState installed(std::optional<GitHubRelease> release) {
  return StartupState{"0.2.3", std::string(program_path), std::move(release), false};
}

}  // namespace

// Every name here has a branch in screen_state, and the tool's usage message prints this same
// list.
std::vector<std::string> state_names() {
  return {"update-offered", "first-install", "updating", "failed", "offline", "preview", "scripts"};
}

std::optional<ScreenState> screen_state(std::string_view name) {
  ScreenState state;
  state.name = std::string(name);
  if (name == "update-offered") {
    state.startup = installed(offered_release());
  } else if (name == "first-install") {
    // No version and no installed program, while a release is still offered.
    state.startup = StartupState{"", std::nullopt, offered_release(), false};
  } else if (name == "updating") {
    state.startup = installed(offered_release());
    // These fields reach the window only through apply, after the app is made from the startup
    // data.
    state.busy = true;
    state.status = "Đang kiểm tra tính toàn vẹn gói cài đặt...";
    state.progress = 0.58f;
  } else if (name == "failed") {
    state.startup = installed(offered_release());
    state.status = "Đang kiểm tra tính toàn vẹn gói cài đặt...";
    state.error = "Tệp tải về bị lỗi hoặc không khớp mã kiểm tra toàn vẹn.";
  } else if (name == "offline") {
    state.startup = installed(std::nullopt);
  } else if (name == "preview") {
    // Unlike the other states, the release comes from sample_release and the last field is true.
    state.startup = StartupState{"0.2.3", std::string(program_path), sample_release("0.2.3"), true};
  } else if (name == "scripts") {
    state.startup = installed(release_in_many_scripts());
  } else {
    return std::nullopt;
  }
  return state;
}

// Sets only these four fields; the startup data reaches the app when the app is created.
void apply(const ScreenState& state, LauncherApp& app) {
  app.busy = state.busy;
  app.status = state.status;
  app.progress = state.progress;
  app.error = state.error;
}

}  // namespace zelto::screens
