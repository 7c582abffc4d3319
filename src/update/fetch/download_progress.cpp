/*
 * Turns the bytes on disk during the package download into a rising bar value, at most one value
 * per report gap.
 */
#include "update/fetch/download_progress.hpp"

#include <algorithm>

namespace zelto {

std::optional<float> DownloadProgress::next(std::uint64_t bytes, Clock::time_point now) {
  // A size of 0 is also refused here, which keeps the division below from dividing by zero.
  if (asset_size_ == 0 || now - last_time_ < download_report_gap) return std::nullopt;
  // The share is clamped to 1, so a file larger than announced cannot move the bar past the span's
  // end.
  const double share = std::min(1.0, static_cast<double>(bytes) / static_cast<double>(asset_size_));
  const double span = download_end_fraction - download_start_fraction;
  const float fraction = std::min(download_ceiling_fraction,
                                  static_cast<float>(download_start_fraction + span * share));
  // Equal values are dropped as well, so a stalled download reports nothing. The time moves only
  // when a value is reported.
  if (fraction <= last_fraction_) return std::nullopt;
  last_fraction_ = fraction;
  last_time_ = now;
  return fraction;
}

}  // namespace zelto
