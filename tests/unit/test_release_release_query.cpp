/*
 * Checks the three steps of asking for the latest release: the fixed curl argument list, splitting
 * curl's output into body and status, and turning that pair into a release. The -w argument makes
 * curl write a line feed and the status code after the body. split_status_and_body cuts the output
 * at its last line feed. parse_release_answer accepts only status 200 together with a body that
 * decode_release reads.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "release/release_query.hpp"

namespace zelto {
namespace {

// The limits are 2 seconds to connect and 4 seconds in all, and --proto-redir =https lets
// redirects go to https only.
TEST(CurlArguments, AskForTheLatestReleaseWithTimeLimitsHeadersAndTheStatusBehindTheBody) {
  const std::vector<std::string> expected = {
      "-sS",
      "-L",
      "--proto-redir",
      "=https",
      "--connect-timeout",
      "2",
      "--max-time",
      "4",
      "-H",
      "Accept: application/vnd.github+json",
      "-H",
      "User-Agent: Zelto-Launcher",
      "-w",
      "\n%{http_code}",
      "https://api.github.com/repos/pellam27/Zelto-Releases/releases/latest",
  };
  EXPECT_EQ(release_query_arguments(), expected);
  // Element 13 is the -w format: a line feed plus the 12 characters of %{http_code}, 13 in all, so
  // the status starts on a line of its own after the body.
  EXPECT_EQ(release_query_arguments()[13].size(), 13u);
  EXPECT_EQ(release_query_arguments()[13][0], '\n');
}

// Blanks, tabs and carriage returns are trimmed from the status side, while the body keeps its own
// trailing text, so "{} \n \t200\r " gives body "{} " and status "200". A trailing line feed
// leaves an empty status and moves "200" into the body.
TEST(SplitStatusAndBody, SplitsAtTheLastLineFeedAndTrimsTheStatus) {
  struct Case {
    std::string output;
    std::string status;
    std::string body;
  };
  const Case cases[] = {
      {"{}\n200", "200", "{}"},         {"{\n\"a\": 1\n}\n\n200", "200", "{\n\"a\": 1\n}\n"},
      {"{} \n \t200\r ", "200", "{} "}, {"\n200", "200", ""},
      {"{}\n200\n", "", "{}\n200"},     {"\n", "", ""},
  };
  for (const auto& c : cases) {
    const auto split = split_status_and_body(c.output);
    ASSERT_TRUE(split) << c.output;
    EXPECT_EQ(split->status, c.status) << c.output;
    EXPECT_EQ(split->body, c.body) << c.output;
  }
  // Output with no line feed has no split point, so nothing is returned.
  EXPECT_FALSE(split_status_and_body(""));
  EXPECT_FALSE(split_status_and_body("200"));
  EXPECT_FALSE(split_status_and_body("{\"tag_name\": \"v1\"}200"));
}

// After trimming, the status must be exactly 200, so "2000", "20 0" and the empty status left by a
// trailing line feed all fail.
TEST(ParseReleaseAnswer, NeedsStatus200AndABodyThatDecodes) {
  const std::string body = "{\n  \"tag_name\": \"v0.2.4\",\n  \"body\": \"a\\nb\"\n}";
  const auto release = parse_release_answer(body + "\n200");
  ASSERT_TRUE(release);
  EXPECT_EQ(release->tag_name, "v0.2.4");
  EXPECT_EQ(release->body, "a\nb");
  EXPECT_TRUE(parse_release_answer(body + "\n\t200 \r"));

  // An error body or a null for the notes fails because decode_release refuses it, even under
  // status 200.
  const std::string refused[] = {
      body + "\n404",
      body + "\n403",
      body + "\n2000",
      body + "\n 20 0",
      body + "\n200\n",
      body + "200",
      "\n200",                                        // empty body
      "{\"message\": \"Not Found\"}\n200",            // an error body does not decode
      "{\"tag_name\": \"v1\", \"body\": null}\n200",  // null notes
      "",
  };
  for (const auto& output : refused) {
    EXPECT_FALSE(parse_release_answer(output)) << output;
  }
}

}  // namespace
}  // namespace zelto
