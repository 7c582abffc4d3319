#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/files.hpp"
#include "platform/paths.hpp"
#include "platform/platform_test_support.hpp"

namespace zelto::platform {
namespace {

using testing::read_text_file;
using testing::TempFolder;
using testing::write_text_file;

mode_t mode_of(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

TEST(FilesPosix, TheRunningLaunchersFileIsReplacedInOneRenameWithNothingAside) {
  TempFolder temp;
  write_text_file(temp / "zelto-launcher.exe", "running launcher");
  write_text_file(temp / "new launcher", "new launcher");
  const auto copy = copy_beside(temp / "new launcher", temp / "zelto-launcher.exe");
  ASSERT_TRUE(copy) << copy.error().text();
  // Until the rename, the launcher is the old one and the copy is whole.
  EXPECT_EQ(read_text_file(temp / "zelto-launcher.exe"), "running launcher");
  EXPECT_EQ(read_text_file(copy.value()), "new launcher");

  const auto moved = move_copy_over_running_executable(copy.value(), temp / "zelto-launcher.exe",
                                                       temp / "zelto-launcher.old.exe");
  ASSERT_TRUE(moved) << moved.error().text();
  EXPECT_EQ(read_text_file(temp / "zelto-launcher.exe"), "new launcher");
  EXPECT_FALSE(path_exists(temp / "zelto-launcher.old.exe"));
  EXPECT_FALSE(path_exists(copy.value()));
}

TEST(FilesPosix, ReadOnlyFilesAreReplacedAndTheSourcesModeIsKept) {
  for (const mode_t target_mode : {0644, 0444}) {
    SCOPED_TRACE(target_mode);
    TempFolder temp;
    write_text_file(temp / "new.exe", "new program");
    write_text_file(temp / "zelto.exe", "installed program");
    ASSERT_EQ(::chmod((temp / "new.exe").c_str(), 0555), 0);
    ASSERT_EQ(::chmod((temp / "zelto.exe").c_str(), target_mode), 0);
    const auto replaced = replace_file(temp / "new.exe", temp / "zelto.exe");
    ASSERT_TRUE(replaced) << replaced.error().text();
    EXPECT_EQ(read_text_file(temp / "zelto.exe"), "new program");
    EXPECT_EQ(mode_of(temp / "zelto.exe"), 0555u);
  }
}

}  // namespace
}  // namespace zelto::platform
