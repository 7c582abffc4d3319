#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "update/fetch/progress_steps.hpp"

namespace zelto {

// At most five reports a second, the start's report included: each report
// is a frame drawn, which in a software renderer costs as much processor time
// as the download's own bookkeeping, and five still move the bar smoothly.
inline constexpr std::chrono::milliseconds download_report_gap{200};

// How far the bar has moved during the package download: between the start
// and the next step's value, in proportion to the bytes on disk against the
// asset's announced size.
class DownloadProgress {
 public:
  using Clock = std::chrono::steady_clock;

  // `started` is when the start's value was reported.
  DownloadProgress(std::uint64_t asset_size, Clock::time_point started)
      : asset_size_(asset_size), last_time_(started) {}

  // The value to report for `bytes` on disk at `now`, or nothing: when the
  // size is unknown (0), when the value would not rise above the last one
  // reported, or when the last report is less than the gap ago.
  std::optional<float> next(std::uint64_t bytes, Clock::time_point now);

 private:
  std::uint64_t asset_size_;
  Clock::time_point last_time_;
  float last_fraction_ = progress_step::downloading;
};

}  // namespace zelto
