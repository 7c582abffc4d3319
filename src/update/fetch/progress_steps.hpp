#pragma once

namespace zelto::progress_step {

// The progress bar's value at each step of an update, in the order a run
// reaches them. The window shows the first at the click, before the worker has
// said anything; the worker reports the others as it enters each step, and the
// download moves the bar on its own between its start and the check's value.
// They sit in the update's lowest folder so that the download, the worker and
// the window all read them from here.
inline constexpr float clicked = 0.08f;
inline constexpr float downloading = 0.25f;
// The download never reaches the check's value on its own.
inline constexpr float download_ceiling = 0.57f;
inline constexpr float checking_digest = 0.58f;
inline constexpr float installing = 0.82f;
inline constexpr float finished = 1.0f;

}  // namespace zelto::progress_step
