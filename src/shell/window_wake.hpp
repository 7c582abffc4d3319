#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

namespace zelto {

// Lets other threads end the window shell's wait for input. The shell owns
// this while its window exists and gives it the system's own way to wake the
// loop (a posted event or message); the application hands `waker()` to its
// worker. When the shell's end goes, before the window does, the post is
// dropped under the lock, so a worker that outlives the window wakes nothing
// and never calls into a torn-down window system.
class WindowWake {
 public:
  explicit WindowWake(std::function<void()> post)
      : line_(std::make_shared<Line>(std::move(post))) {}
  ~WindowWake() {
    std::lock_guard lock(line_->mutex);
    line_->post = nullptr;
  }
  WindowWake(const WindowWake&) = delete;
  WindowWake& operator=(const WindowWake&) = delete;

  // Callable from any thread, any number of times, also after this is gone.
  std::function<void()> waker() const {
    return [line = line_] {
      std::lock_guard lock(line->mutex);
      if (!line->post) return;
      line->woken.store(true);
      line->post();
    };
  }

  // Whether a wake came since the last call: the shell then knows that the
  // wait ended for the application's news rather than for input.
  bool take_woken() { return line_->woken.exchange(false); }

 private:
  struct Line {
    explicit Line(std::function<void()> p) : post(std::move(p)) {}
    std::mutex mutex;
    std::function<void()> post;
    std::atomic<bool> woken = false;
  };
  std::shared_ptr<Line> line_;
};

}  // namespace zelto
