#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>

#include "update/fetch/download_progress.hpp"

namespace zelto {
namespace {

using Clock = DownloadProgress::Clock;
using std::chrono::milliseconds;

// A sequence of size readings, each with the time since the start's report
// and the value expected, if any.
struct Reading {
  int at_ms;
  std::uint64_t bytes;
  std::optional<float> expected;
};

void check(std::uint64_t asset_size, std::initializer_list<Reading> readings) {
  const Clock::time_point start{};
  DownloadProgress progress(asset_size, start);
  for (const Reading& r : readings) {
    const auto fraction = progress.next(r.bytes, start + milliseconds(r.at_ms));
    if (r.expected) {
      ASSERT_TRUE(fraction) << r.at_ms << " ms, " << r.bytes << " bytes";
      EXPECT_NEAR(*fraction, *r.expected, 1e-6) << r.at_ms << " ms, " << r.bytes << " bytes";
    } else {
      EXPECT_EQ(fraction, std::nullopt) << r.at_ms << " ms, " << r.bytes << " bytes";
    }
  }
}

TEST(DownloadProgress, RisesInProportionToTheBytesBetweenTheTwoStepValues) {
  check(1000, {
                  {200, 0, std::nullopt},  // nothing on disk yet: no rise
                  {400, 100, 0.25f + 0.033f},
                  {600, 500, 0.25f + 0.165f},
                  {800, 900, 0.25f + 0.297f},
              });
}

TEST(DownloadProgress, NeverReachesTheNextStepNorGoesBack) {
  check(1000, {
                  {200, 970, 0.57f},          // 0.5701 is held under the ceiling
                  {400, 1000, std::nullopt},  // still 0.57: nothing new
                  {600, 5000, std::nullopt},  // more bytes than announced
                  {800, 10, std::nullopt},    // a shrinking file never moves the bar back
              });
  check(1000, {
                  {200, 500, 0.415f},
                  {400, 400, std::nullopt},
                  {600, 500, std::nullopt},  // equal is no rise either
                  {800, 501, 0.41533f},
              });
}

TEST(DownloadProgress, AtMostFiveReportsASecondCountingTheStart) {
  check(1000, {
                  {100, 100, std::nullopt},  // too soon after the start's report
                  {199, 100, std::nullopt},
                  {200, 100, 0.283f},
                  {300, 200, std::nullopt},
                  {399, 300, std::nullopt},
                  {400, 300, 0.349f},  // the latest reading counts, not the skipped ones
              });
}

TEST(DownloadProgress, AnUnknownSizeReportsNothing) {
  check(0, {{200, 0, std::nullopt}, {1000, 5000, std::nullopt}});
}

}  // namespace
}  // namespace zelto
