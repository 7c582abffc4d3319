#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace zelto {

// Lets the window's exit wait for a worker that is replacing installed files.
// The worker enters before it touches anything installed and leaves after its
// terminal event; once closed, the gate lets nobody in. Every holder is
// counted, so a late leave of one run never opens the gate while another run
// is still inside.
class ExitGate {
 public:
  // False when the gate is already closed (the process is ending).
  bool enter() {
    std::lock_guard lock(mutex_);
    if (closed_) return false;
    ++holders_;
    return true;
  }
  void leave() {
    {
      std::lock_guard lock(mutex_);
      if (holders_ > 0) --holders_;
    }
    left_.notify_all();
  }
  // Closes the gate and waits until nobody is inside.
  void close_and_wait() {
    std::unique_lock lock(mutex_);
    closed_ = true;
    left_.wait(lock, [&] { return holders_ == 0; });
  }
  // The same, waiting at most `limit`; true when nobody is inside.
  bool close_and_wait_for(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    closed_ = true;
    return left_.wait_for(lock, limit, [&] { return holders_ == 0; });
  }
  // Whether a worker is inside now (changing installed files).
  bool occupied() {
    std::lock_guard lock(mutex_);
    return holders_ > 0;
  }

 private:
  std::mutex mutex_;
  std::condition_variable left_;
  int holders_ = 0;
  bool closed_ = false;
};

}  // namespace zelto
