#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/frame_pacing.hpp"

namespace zelto {
namespace {

// Runs a script of events through the pacing: 'i' an input, 'f' a frame
// during which the application asked for none, 'r' a frame during which it
// asked for the next one, 'k' a wake from the application's worker. Returns, after each frame,
// whether the shell would then sleep until input ('w') or draw at once ('d').
std::string pace(const std::string& script) {
  FramePacing pacing;
  std::string out;
  for (char event : script) {
    if (event == 'i') {
      pacing.input();
    } else if (event == 'k') {
      pacing.woken();
    } else {
      pacing.frame_drawn(event == 'r');
      out += pacing.wait_for_input() ? 'w' : 'd';
    }
  }
  return out;
}

TEST(FramePacing, SleepsOnlyAfterInputHasSettledAndNoFrameIsRequested) {
  struct Case {
    const char* what;
    std::string script;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"the opening frames settle, then the shell sleeps", "ffff", "ddww"},
      {"an input is followed by three frames", "fffifff", "ddwddw"},
      {"a requested frame comes at once, the next waits", "fffrf", "ddwdw"},
      {"frames keep coming while every frame asks", "fffrrrr", "ddwdddd"},
      {"input during requested frames adds its settling frames", "fffrirfff", "ddwdddww"},
      {"a request during settling frames does not shorten them", "irff", "ddw"},
      {"a wake brings one frame, then the shell sleeps again", "fffkfkf", "ddwww"},
      {"wakes before one frame bring that one frame", "fffkkkff", "ddwww"},
      {"a wake during settling frames does not shorten them", "ikfff", "ddw"},
      {"input after a wake gets all its settling frames", "fffkifff", "ddwddw"},
  };
  for (const auto& c : cases) EXPECT_EQ(pace(c.script), c.expected) << c.what;
  EXPECT_FALSE(FramePacing().wait_for_input()) << "the first frame is drawn without input";
}

}  // namespace
}  // namespace zelto
