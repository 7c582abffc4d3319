// lock-holder LOCK READY STOP: takes the file lock on LOCK, creates READY,
// waits until STOP exists (a minute at most) and ends at once, without
// letting go of the lock itself: only the end of the process frees it.
// Exit code 3 when the lock was held elsewhere, 4 when it failed.
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "platform/file_lock.hpp"
#include "platform/paths.hpp"

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  auto lock = zelto::platform::try_lock_file(argv[1]);
  if (!lock) return 4;
  if (!lock->held()) return 3;
  std::ofstream(argv[2]) << "held\n";
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!zelto::platform::path_exists(argv[3]) && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::_Exit(0);
}
