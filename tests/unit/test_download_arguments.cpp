#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "update/fetch/download.hpp"

namespace zelto {
namespace {

// The end-to-end tests run these through curl itself (a redirect to plain
// HTTP refused, a stalled transfer ended after a minute); here the exact
// words, which no end-to-end run reads.
TEST(DownloadArguments, StayOnHttpsEndAStallAndFailOnAnErrorStatus) {
  const std::vector<std::string> expected = {
      "-sS",           "-L", "--proto-redir", "=https", "--fail", "--connect-timeout",         "15",
      "--speed-limit", "1",  "--speed-time",  "60",     "-H",     "User-Agent: Zelto-Launcher"};
  EXPECT_EQ(download_arguments(), expected);
}

}  // namespace
}  // namespace zelto
