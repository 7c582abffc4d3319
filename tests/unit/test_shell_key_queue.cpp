/*
 * Checks KeyQueue, which holds key presses until take hands them out oldest first. A repeat pushed
 * onto an empty queue is kept, and one pushed behind a waiting press is dropped. The queue never
 * holds more than capacity presses.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "shell/key_queue.hpp"

namespace zelto {
namespace {

TEST(KeyQueue, KeepsEveryPressInOrderButNoLateRepeats) {
  auto press = [](Key k, bool repeat = false) {
    KeyPress p;
    p.key = k;
    p.repeat = repeat;
    return p;
  };
  KeyQueue queue;
  queue.push(press(Key::down, true));  // the window is not behind: a repeat counts
  queue.push(press(Key::tab));
  queue.push(press(Key::down, true));  // behind: dropped
  queue.push(press(Key::tab));
  queue.push(press(Key::enter));
  std::vector<Key> taken;
  while (auto next = queue.take()) taken.push_back(next->key);
  EXPECT_EQ(taken, (std::vector<Key>{Key::down, Key::tab, Key::tab, Key::enter}));
  EXPECT_TRUE(queue.empty());

  // After capacity plus five pushes, exactly capacity presses can be taken, so the surplus is not
  // kept.
  for (std::size_t i = 0; i < KeyQueue::capacity + 5; ++i) queue.push(press(Key::tab));
  std::size_t kept = 0;
  while (queue.take()) ++kept;
  EXPECT_EQ(kept, KeyQueue::capacity);
}

}  // namespace
}  // namespace zelto
