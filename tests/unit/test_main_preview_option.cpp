/*
 * Tests is_preview, which reports preview mode when --preview or --preview-ui appears as a whole
 * argument at any position.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "main/preview_option.hpp"

namespace zelto {
namespace {

TEST(IsPreview, EitherOptionAnywhereExactlyAsWritten) {
  struct Case {
    std::vector<std::string> args;
    bool preview;
  };
  // Matching is exact: a change of case, a single dash, an attached value or a leading space all
  // fail, and a word without dashes does not count.
  const Case cases[] = {
      {{}, false},
      {{"--preview-ui"}, true},
      {{"--preview"}, true},
      {{"x", "--log", "--preview"}, true},
      {{"--preview", "--preview-ui"}, true},
      {{"--Preview"}, false},
      {{"-preview"}, false},
      {{"--preview=1"}, false},
      {{"--preview-ui=yes"}, false},
      {{" --preview"}, false},
      {{"--PREVIEW-UI", "preview"}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_preview(c.args), c.preview) << ::testing::PrintToString(c.args);
  }
}

}  // namespace
}  // namespace zelto
