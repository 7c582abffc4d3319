/*
 * Tests decide_start. From the stored version text, the probe's answer, the latest release and the
 * preview flag, it chooses whether to open the update window or hand over, which release the
 * window offers, and which installed version to show and store. The probe's answer wins over the
 * stored text, and 0.2.3 is used when neither is known. A value to store appears only when the
 * probe's answer differs from the stored text or that fallback was used. In every preview row the
 * window opens, offering the sample release when nothing newer is found.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "main/sample_release.hpp"
#include "main/start_decision.hpp"

namespace zelto {
namespace {

// Builds a release that differs from others only by its tag, so comparing whole releases checks
// that the decision passes the service's release through unchanged.
GitHubRelease release_tagged(std::string tag) {
  return GitHubRelease{std::move(tag), "notes", "2026-11-28T07:30:00Z", {}};
}

// Every row of the start's outcomes, from the two answers alone: which path,
// which release the window gets, and what is stored.
TEST(DecideStart, EachCombinationOfTheTwoAnswersLeadsToItsOutcome) {
  // One start scenario: the inputs, then the expected path, offered release, shown version and
  // stored value.
  struct Case {
    const char* name;
    std::string stored;
    std::optional<std::string> probed;
    std::optional<std::string> latest_tag;
    bool preview;
    StartPath path;
    std::optional<std::string> offered_tag;  // "sample" for the sample release
    std::string installed;
    std::optional<std::string> to_store;
  };
  // Rows to note: an empty probe answer parses as 0.0.0, so even v0.0.1 opens the window. A stored
  // text with blanks is shown as it stands when no probe answered.
  const Case cases[] = {
      {"newer release", "0.2.3", "0.2.3", "v0.2.4", false, StartPath::open_window, "v0.2.4",
       "0.2.3", std::nullopt},
      {"equal release", "0.2.3", "0.2.3", "v0.2.3", false, StartPath::hand_over, std::nullopt,
       "0.2.3", std::nullopt},
      {"older release", "0.2.3", "0.2.3", "v0.1.9", false, StartPath::hand_over, std::nullopt,
       "0.2.3", std::nullopt},
      {"no answer from the service", "0.2.3", "0.2.3", std::nullopt, false, StartPath::hand_over,
       std::nullopt, "0.2.3", std::nullopt},
      // The comparison uses the probe's answer, not the stored text.
      {"probe older than stored", "0.2.5", "0.2.3", "v0.2.4", false, StartPath::open_window,
       "v0.2.4", "0.2.3", "0.2.3"},
      {"probe newer than stored", "0.2.3", "0.2.5", "v0.2.4", false, StartPath::hand_over,
       std::nullopt, "0.2.5", "0.2.5"},
      {"no probe answer: stored text", " 1.2.0 ", std::nullopt, "v1.2.0", false,
       StartPath::hand_over, std::nullopt, " 1.2.0 ", std::nullopt},
      {"nothing known: the launcher's own", "", std::nullopt, "v0.2.4", false,
       StartPath::open_window, "v0.2.4", "0.2.3", "0.2.3"},
      {"empty probe answer makes anything newer", "0.2.3", "", "v0.0.1", false,
       StartPath::open_window, "v0.0.1", "", ""},
      {"numeric comparison", "0.9.9", "0.9.9", "v0.10.0", false, StartPath::open_window, "v0.10.0",
       "0.9.9", std::nullopt},
      {"preview, newer release", "0.2.3", "0.2.3", "v0.2.4", true, StartPath::open_window, "v0.2.4",
       "0.2.3", std::nullopt},
      {"preview, nothing newer", "0.2.3", "0.2.3", "v0.2.3", true, StartPath::open_window, "sample",
       "0.2.3", std::nullopt},
      {"preview, no answer", "", std::nullopt, std::nullopt, true, StartPath::open_window, "sample",
       "0.2.3", "0.2.3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The latest release starts empty and is filled only for rows that have a tag.
    StartAnswers answers{c.probed, std::nullopt};
    if (c.latest_tag) answers.latest = release_tagged(*c.latest_tag);
    const StartDecision decision = decide_start(c.stored, answers, c.preview);
    EXPECT_EQ(decision.path, c.path);
    EXPECT_EQ(decision.version.installed_version, c.installed);
    EXPECT_EQ(decision.version.to_store, c.to_store);
    if (!c.offered_tag) {
      EXPECT_EQ(decision.release, std::nullopt);
    } else if (*c.offered_tag == "sample") {
      // The sample release is built from the installed version the decision reports, so its notes
      // name that version.
      EXPECT_EQ(decision.release, sample_release(c.installed));
    } else {
      EXPECT_EQ(decision.release, release_tagged(*c.offered_tag));
    }
  }
}

}  // namespace
}  // namespace zelto
