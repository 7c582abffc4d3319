/*
 * Checks that the process's own executable path and the temporary folder are existing full paths,
 * and that get_env tells unset variables from set ones.
 */
#include <gtest/gtest.h>

#include "common/text.hpp"
#include "platform/environment.hpp"
#include "platform/paths.hpp"

namespace zelto::platform {
namespace {

TEST(Environment, OwnPathAndTemporaryFolderAreUsableFullPaths) {
  const auto own = own_executable_path();
  ASSERT_TRUE(own);
  EXPECT_TRUE(text::starts_with(file_name(*own), "zelto_tests")) << *own;
  EXPECT_TRUE(path_exists(*own));
  ASSERT_TRUE(parent_folder(*own));
  EXPECT_FALSE(parent_folder(*own)->empty());

  const std::string temp = temp_dir();
  ASSERT_FALSE(temp.empty());
  EXPECT_TRUE(path_exists(temp)) << temp;
  // A trailing separator is allowed only on a root, which has no parent folder.
  EXPECT_TRUE(!is_separator(temp.back()) || !parent_folder(temp)) << temp;
}

TEST(Environment, UnsetVariablesAreAbsent) {
  EXPECT_EQ(get_env("ZELTO_TEST_VARIABLE_THAT_IS_NEVER_SET"), std::nullopt);
  EXPECT_TRUE(get_env("PATH"));
}

}  // namespace
}  // namespace zelto::platform
