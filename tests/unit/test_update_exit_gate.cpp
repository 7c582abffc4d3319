#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "update/exit_gate.hpp"

namespace zelto {
namespace {

using namespace std::chrono_literals;

// Closes the gate on another thread and reports whether that has returned.
class Closer {
 public:
  explicit Closer(ExitGate& gate)
      : thread_([this, &gate] {
          gate.close_and_wait();
          returned_ = true;
        }) {}
  ~Closer() {
    if (thread_.joinable()) thread_.join();
  }
  bool returned() const { return returned_; }
  // Waits until the closer has returned, for a long time as a safety net only.
  bool wait_returned() {
    for (int i = 0; i < 2000 && !returned_; ++i) std::this_thread::sleep_for(5ms);
    return returned_;
  }

 private:
  std::atomic<bool> returned_{false};
  std::thread thread_;
};

// Waits until the closer has closed the gate, however late its thread runs,
// for a long time as a safety net only: an enter that still succeeds is left
// again at once, so it never keeps the closer waiting.
bool wait_until_closed(ExitGate& gate) {
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (gate.enter()) {
    gate.leave();
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::yield();
  }
  return true;
}

// Whether the gate lets a new holder in; one that got in leaves at once, so a
// failed check never leaves the closer waiting for good.
bool lets_in(ExitGate& gate) {
  if (!gate.enter()) return false;
  gate.leave();
  return true;
}

TEST(ExitGate, ClosingWaitsForEveryHolderNotOnlyTheFirstToLeave) {
  ExitGate gate;
  ASSERT_TRUE(gate.enter());
  ASSERT_TRUE(gate.enter());
  gate.leave();

  Closer closer(gate);
  EXPECT_TRUE(wait_until_closed(gate));
  // Closed, with one holder still inside: the closer must still be waiting.
  EXPECT_FALSE(closer.returned()) << "closed while one holder was still inside";
  EXPECT_FALSE(lets_in(gate)) << "nobody new gets in once closed";

  gate.leave();
  EXPECT_TRUE(closer.wait_returned());
}

TEST(ExitGate, ALeaveWithoutAnEnterOpensNothing) {
  ExitGate gate;
  gate.leave();  // a leave without an enter must not make room for a later holder
  ASSERT_TRUE(gate.enter());
  Closer closer(gate);
  EXPECT_TRUE(wait_until_closed(gate));
  EXPECT_FALSE(closer.returned());
  gate.leave();
  EXPECT_TRUE(closer.wait_returned());
}

TEST(ExitGate, ABoundedCloseWaitsForTheHolderButNotForGood) {
  ExitGate gate;
  EXPECT_FALSE(gate.occupied());
  ASSERT_TRUE(gate.enter());
  EXPECT_TRUE(gate.occupied());
  // A holder that stays: the wait ends at its limit, the gate closed.
  EXPECT_FALSE(gate.close_and_wait_for(20ms));
  EXPECT_FALSE(lets_in(gate));
  // One that leaves meanwhile ends the wait (the limit is only a safety net).
  std::thread holder([&gate] {
    std::this_thread::sleep_for(10ms);
    gate.leave();
  });
  EXPECT_TRUE(gate.close_and_wait_for(20s));
  holder.join();
  EXPECT_FALSE(gate.occupied());
}

TEST(ExitGate, ClosingAnEmptyGateReturnsAtOnce) {
  ExitGate gate;
  gate.close_and_wait();
  EXPECT_FALSE(gate.enter());
}

}  // namespace
}  // namespace zelto
