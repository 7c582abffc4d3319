/*
 * Checks ResumePolicy. After each transfer ends, it takes the exit code and the bytes on disk and
 * decides whether to continue the partial file, start again from zero, or give up, and pause()
 * gives the wait before the next try. One policy serves a whole download, so its counts carry from
 * call to call. Each case therefore runs its ends in order against a fresh policy.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "update/fetch/resume_policy.hpp"

namespace zelto {
namespace {

using std::chrono::milliseconds;

// One transfer's end and what follows it.
struct End {
  std::uint32_t exit_code;
  std::uint64_t bytes_on_disk;
  NextTransfer next;
};

struct Case {
  const char* what;
  std::vector<End> ends;
};

// Continuing needs bytes on disk and a transient exit code. It is allowed three times, and the
// fourth cut gives up. Exit codes 33 and 36 lead to one download from zero, and any failure after
// that gives up.
TEST(ResumePolicy, DecidesTransferByTransfer) {
  using enum NextTransfer;
  const Case cases[] = {
      {"whole at once", {{0, 100, none}}},
      {"cut, then continued to the end", {{18, 40, continue_file}, {0, 100, none}}},
      {"each transient failure with bytes on disk is continued",
       {{28, 10, continue_file}, {56, 20, continue_file}, {7, 20, continue_file}, {0, 100, none}}},
      {"three continuations at most",
       {{18, 10, continue_file},
        {52, 10, continue_file},
        {55, 10, continue_file},
        {6, 10, give_up}}},
      {"nothing on disk to go on from", {{56, 0, give_up}}},
      {"an HTTP error status", {{22, 40, give_up}}},
      {"a certificate problem", {{60, 0, give_up}}},
      {"a refused redirect", {{1, 0, give_up}}},
      {"a range-less server: one download from zero",
       {{18, 40, continue_file}, {33, 40, again_from_zero}, {0, 100, none}}},
      {"a range-less server that cuts again", {{33, 40, again_from_zero}, {56, 50, give_up}}},
      {"curl cannot resume twice", {{36, 40, again_from_zero}, {33, 40, give_up}}},
  };
  for (const Case& c : cases) {
    // A new policy for each case, so continuations counted in one case do not reach the next.
    ResumePolicy policy;
    for (const End& end : c.ends) {
      EXPECT_EQ(policy.after(end.exit_code, end.bytes_on_disk), end.next)
          << c.what << ", exit code " << end.exit_code;
    }
  }
}

// pause() is read after each continue decision. The three allowed continuations wait 1, 2 and 4
// seconds, doubling, and the fourth call gives up and ends the loop.
TEST(ResumePolicy, PausesGrowShortly) {
  ResumePolicy policy;
  std::vector<milliseconds> pauses;
  while (policy.after(18, 1) == NextTransfer::continue_file) pauses.push_back(policy.pause());
  EXPECT_EQ(pauses, (std::vector<milliseconds>{milliseconds(1000), milliseconds(2000),
                                               milliseconds(4000)}));
}

}  // namespace
}  // namespace zelto
