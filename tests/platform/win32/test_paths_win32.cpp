#include <gtest/gtest.h>

#include "platform/paths.hpp"

namespace zelto::platform {
namespace {

TEST(PathsWin32, BothSlashesSeparateAndJoinInsertsABackslash) {
  EXPECT_EQ(join_path("C:\\Users\\Test User\\AppData\\Roaming", "Zelto"),
            "C:\\Users\\Test User\\AppData\\Roaming\\Zelto");
  // A trailing separator of either kind is reused rather than doubled.
  EXPECT_EQ(join_path("C:\\Users\\Test\\AppData\\Roaming\\", "Zelto"),
            "C:\\Users\\Test\\AppData\\Roaming\\Zelto");
  EXPECT_EQ(join_path("C:/temp/", "x"), "C:/temp/x");
  EXPECT_EQ(file_name("C:\\a/b\\zelto-launcher.exe"), "zelto-launcher.exe");
  // After a drive colon with no separator, the rest is the file name.
  EXPECT_EQ(file_name("C:zelto.exe"), "zelto.exe");
}

TEST(PathsWin32, RootsHaveNoParent) {
  EXPECT_EQ(parent_folder("C:\\Zelto\\zelto.exe"), "C:\\Zelto");
  EXPECT_EQ(parent_folder("C:\\zelto.exe"), "C:\\");
  EXPECT_EQ(parent_folder("C:/zelto.exe"), "C:/");
  EXPECT_EQ(parent_folder("C:\\"), std::nullopt);
  EXPECT_EQ(parent_folder("C:"), std::nullopt);
  // A UNC parent stops at the share root with its trailing backslash kept; the share root itself
  // has no parent.
  EXPECT_EQ(parent_folder("\\\\server\\share\\zelto.exe"), "\\\\server\\share\\");
  EXPECT_EQ(parent_folder("\\\\server\\share\\"), std::nullopt);
  EXPECT_EQ(parent_folder("\\\\?\\C:\\Zelto\\zelto.exe"), "\\\\?\\C:\\Zelto");
}

TEST(PathsWin32, SamePathIgnoresCaseAndSeparatorKind) {
  EXPECT_TRUE(same_path("C:\\Users\\Test\\Zelto\\ZELTO.EXE", "c:/users/test//zelto/zelto.exe"));
  EXPECT_TRUE(same_path("C:\\Người Dùng\\Ứng\\", "c:\\NGƯỜI DÙNG\\ỨNG"));
  EXPECT_FALSE(same_path("C:\\Zelto\\zelto.exe", "D:\\Zelto\\zelto.exe"));
  // C:Zelto is relative to drive C's current folder, so it is not C:\Zelto.
  EXPECT_FALSE(same_path("C:\\Zelto\\zelto.exe", "C:Zelto\\zelto.exe"));
  EXPECT_TRUE(same_path("\\\\Server\\Share\\x", "//server/share/X"));
}

}  // namespace
}  // namespace zelto::platform
