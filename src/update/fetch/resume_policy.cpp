#include "update/fetch/resume_policy.hpp"

#include <algorithm>
#include <array>

namespace zelto {
namespace {

// curl's exit codes (the same numbers in every version since 7.x).
constexpr std::uint32_t couldnt_resolve_host = 6;
constexpr std::uint32_t couldnt_connect = 7;
constexpr std::uint32_t partial_file = 18;         // the connection closed before the announced end
constexpr std::uint32_t operation_timed_out = 28;  // the stall limit or the connection time limit
constexpr std::uint32_t range_error = 33;          // the server ignored the range asked for
constexpr std::uint32_t ssl_connect_error = 35;
constexpr std::uint32_t bad_download_resume = 36;
constexpr std::uint32_t got_nothing = 52;
constexpr std::uint32_t send_error = 55;
constexpr std::uint32_t recv_error = 56;  // a reset, or Schannel's word for a cut

// Failures of the link, not of the request: a later try may get through.
bool is_transient(std::uint32_t exit_code) {
  constexpr std::array transient = {couldnt_resolve_host, couldnt_connect,   partial_file,
                                    operation_timed_out,  ssl_connect_error, got_nothing,
                                    send_error,           recv_error};
  return std::find(transient.begin(), transient.end(), exit_code) != transient.end();
}

}  // namespace

NextTransfer ResumePolicy::after(std::uint32_t exit_code, std::uint64_t bytes_on_disk) {
  if (exit_code == 0) return NextTransfer::none;
  if (exit_code == range_error || exit_code == bad_download_resume) {
    if (from_zero_) return NextTransfer::give_up;
    from_zero_ = true;
    return NextTransfer::again_from_zero;
  }
  // Once the server is known to ignore ranges, a continuation would only be
  // answered with the whole file again.
  if (from_zero_ || !is_transient(exit_code) || bytes_on_disk == 0 ||
      continuations_ >= max_continuations) {
    return NextTransfer::give_up;
  }
  ++continuations_;
  return NextTransfer::continue_file;
}

std::chrono::milliseconds ResumePolicy::pause() const {
  // 1, 2, then 4 seconds: long enough for a link to come back, short enough
  // that a user watching the bar does not wait for nothing.
  return std::chrono::milliseconds(1000 << std::clamp(continuations_ - 1, 0, 2));
}

}  // namespace zelto
