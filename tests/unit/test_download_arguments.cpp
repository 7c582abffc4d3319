#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "update/download.hpp"

namespace zelto {
namespace {

// The end-to-end tests run these through curl itself (a redirect to plain
// HTTP refused, a stalled transfer ended after a minute); here the exact
// words, which no end-to-end run reads.
TEST(DownloadArguments, StayOnHttpsEndAStallAndFailOnAnErrorStatus) {
  const std::vector<std::string> package = {
      "-sS",           "-L", "--proto-redir", "=https", "--fail", "--connect-timeout",         "15",
      "--speed-limit", "1",  "--speed-time",  "60",     "-H",     "User-Agent: Zelto-Launcher"};
  const std::vector<std::string> digest_list = {"-sS",
                                                "-L",
                                                "--proto-redir",
                                                "=https",
                                                "--fail",
                                                "--speed-limit",
                                                "1",
                                                "--speed-time",
                                                "60",
                                                "-H",
                                                "User-Agent: Zelto-Launcher"};
  EXPECT_EQ(package_download_arguments(), package);
  EXPECT_EQ(digest_list_download_arguments(), digest_list);
}

}  // namespace
}  // namespace zelto
