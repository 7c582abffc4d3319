/*
 * Tests sample_release, which builds a fixed release with no assets for preview use. Its notes end
 * with the installed version passed in.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "main/sample_release.hpp"

namespace zelto {
namespace {

TEST(SampleRelease, OffersV024WithThreeNoteLinesNamingTheInstalledVersion) {
  // The installed version is trimmed and stripped of its leading v letters, then shown after one
  // added v. So ' v1.0.0 ' appears as v1.0.0 and VV0.2.3 as v0.2.3.
  const GitHubRelease release = sample_release(" v1.0.0 ");
  EXPECT_EQ(release.tag_name, "v0.2.4");
  EXPECT_EQ(release.published_at, "2026-11-28T07:30:00Z");
  EXPECT_TRUE(release.assets.empty());
  EXPECT_EQ(release.body,
            "- Tối ưu bộ nhớ đệm playback SSD giúp phát mượt hơn mà không tốn nhiều RAM.\n"
            "- Hỗ trợ nhận diện và cập nhật logo Zelto mới cho Windows, macOS và Linux.\n"
            "- Cải thiện giao diện cập nhật gọn gàng, hỗ trợ tiếng Việt đầy đủ (nâng cấp từ "
            "v1.0.0).");
  // With empty input only the added v remains.
  EXPECT_TRUE(sample_release("").body.ends_with("(nâng cấp từ v)."));
  EXPECT_TRUE(sample_release("VV0.2.3").body.ends_with("(nâng cấp từ v0.2.3)."));
}

}  // namespace
}  // namespace zelto
