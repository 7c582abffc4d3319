#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "shell/window_wake.hpp"

namespace zelto {
namespace {

TEST(WindowWake, EachWakePostsAndIsTakenOnce) {
  int posts = 0;
  WindowWake wake([&] { ++posts; });
  const std::function<void()> waker = wake.waker();
  EXPECT_FALSE(wake.take_woken()) << "no wake yet: the wait ended for input";
  waker();
  waker();
  EXPECT_EQ(posts, 2);
  EXPECT_TRUE(wake.take_woken());
  EXPECT_FALSE(wake.take_woken());
}

TEST(WindowWake, AWakeAfterTheShellHasGonePostsNothing) {
  auto posts = std::make_shared<int>(0);
  std::function<void()> waker;
  {
    WindowWake wake([posts] { ++*posts; });
    waker = wake.waker();
  }
  waker();
  EXPECT_EQ(*posts, 0);
}

// A worker that keeps waking while the shell's end goes away: every post it
// makes lands before the end is gone, none after (the sanitizers watch the
// rest). The worker stops on its own after a bounded number of wakes.
TEST(WindowWake, TheShellsEndGoesWhileAnotherThreadWakes) {
  std::atomic<bool> gone = false;
  std::atomic<int> late_posts = 0;
  auto wake = std::make_unique<WindowWake>([&] {
    if (gone.load()) ++late_posts;
  });
  std::atomic<bool> started = false;
  std::thread worker([&started, waker = wake->waker()] {
    for (int i = 0; i < 20000; ++i) {
      waker();
      started.store(true);
    }
  });
  while (!started.load()) std::this_thread::yield();
  wake.reset();
  gone.store(true);
  worker.join();
  EXPECT_EQ(late_posts.load(), 0);
}

}  // namespace
}  // namespace zelto
