/*
 * Checks on Windows that get_env returns an empty string for a variable set to empty and nullopt
 * once it is removed. It also checks that a value of over 600 wide characters with non-ASCII
 * letters comes back intact as UTF-8.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include "platform/environment.hpp"

namespace zelto::platform {
namespace {

TEST(EnvironmentWin32, ASetButEmptyVariableIsSetAndValuesAreUtf8) {
  ASSERT_TRUE(::SetEnvironmentVariableW(L"ZELTO_TEST_EMPTY", L""));
  EXPECT_EQ(get_env("ZELTO_TEST_EMPTY"), "");
  ASSERT_TRUE(::SetEnvironmentVariableW(L"ZELTO_TEST_EMPTY", nullptr));
  EXPECT_EQ(get_env("ZELTO_TEST_EMPTY"), std::nullopt);

  const std::wstring long_value = L"C:\\Người dùng\\" + std::wstring(600, L'x');
  ASSERT_TRUE(::SetEnvironmentVariableW(L"ZELTO_TEST_LONG", long_value.c_str()));
  EXPECT_EQ(get_env("ZELTO_TEST_LONG"), "C:\\Người dùng\\" + std::string(600, 'x'));
  ::SetEnvironmentVariableW(L"ZELTO_TEST_LONG", nullptr);
}

}  // namespace
}  // namespace zelto::platform
