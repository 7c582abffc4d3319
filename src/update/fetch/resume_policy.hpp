#pragma once

#include <chrono>
#include <cstdint>

namespace zelto {

// What the package download does after one transfer by curl has ended.
enum class NextTransfer {
  none,             // the file is complete as far as curl knows: the download is over
  give_up,          // the run fails with this transfer's error
  continue_file,    // after a pause, continue the file from its end ("-C -")
  again_from_zero,  // delete the file and download it whole, at once
};

// Decides, transfer by transfer, whether a broken package download goes on.
// Only a failure that another try can mend counts: the connection was cut,
// reset or timed out, or the server was briefly out of reach, and bytes are
// on disk to go on from. An HTTP error status ends the download at once. A
// server that answers a continuation with the whole file (curl says it
// cannot resume) gets one download from zero, and nothing more after it.
class ResumePolicy {
 public:
  // How many times a file is continued within one run.
  static constexpr int max_continuations = 3;

  // `exit_code` is curl's; `bytes_on_disk` the file's size after it ended.
  NextTransfer after(std::uint32_t exit_code, std::uint64_t bytes_on_disk);

  // The pause before the next continuation: short, longer each time.
  std::chrono::milliseconds pause() const;

 private:
  int continuations_ = 0;
  bool from_zero_ = false;
};

}  // namespace zelto
