/*
 * Builds a fixed release for preview mode: tag, publish time and notes are constants, except that
 * the installed version, passed through bare_version, is spliced into the last note.
 */
#include "main/sample_release.hpp"

#include "installation/version.hpp"

namespace zelto {

GitHubRelease sample_release(std::string_view installed_version) {
  GitHubRelease release;
  release.tag_name = "v0.2.4";
  release.published_at = "2026-11-28T07:30:00Z";
  release.body =
      "- Tối ưu bộ nhớ đệm playback SSD giúp phát mượt hơn mà không tốn nhiều RAM.\n"
      "- Hỗ trợ nhận diện và cập nhật logo Zelto mới cho Windows, macOS và Linux.\n"
      "- Cải thiện giao diện cập nhật gọn gàng, hỗ trợ tiếng Việt đầy đủ (nâng cấp từ v" +
      bare_version(installed_version) + ").";
  return release;
}

}  // namespace zelto
