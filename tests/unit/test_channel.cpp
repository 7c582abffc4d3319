/*
 * Tests the sender and receiver that Channel<int>::create returns: delivery in order, the
 * disconnected poll once the sender is gone and drained, sends refused without a receiver, the
 * optional wake callback, and blocking receive across threads. Each test drops an end by moving it
 * into a variable that goes out of scope at once.
 */
#include <gtest/gtest.h>

#include <thread>

#include "common/channel.hpp"

namespace zelto {
namespace {

using IntChannel = Channel<int>;

TEST(Channel, DeliversInOrderAndReportsTheSenderGoingAway) {
  auto [tx, rx] = IntChannel::create();
  std::optional<int> got;
  EXPECT_EQ(rx.try_receive(got), IntChannel::Poll::empty);
  EXPECT_TRUE(tx.send(1));
  EXPECT_TRUE(tx.send(2));
  { auto gone = std::move(tx); }
  // Messages sent before the sender went away are still delivered.
  ASSERT_EQ(rx.try_receive(got), IntChannel::Poll::message);
  EXPECT_EQ(*got, 1);
  ASSERT_EQ(rx.try_receive(got), IntChannel::Poll::message);
  EXPECT_EQ(*got, 2);
  // Disconnected is reported only after both queued messages are taken, not as soon as the sender
  // left.
  EXPECT_EQ(rx.try_receive(got), IntChannel::Poll::disconnected);
}

TEST(Channel, SendingAfterTheReceiverIsGoneIsDropped) {
  auto [tx, rx] = IntChannel::create();
  { auto gone = std::move(rx); }
  EXPECT_FALSE(tx.send(7));
}

// The window does not wait on the channel: each message the receiver can
// take, and the sender's end, must reach it through the wake.
TEST(Channel, TheWakeIsCalledForEachDeliveredMessageAndWhenTheSenderGoes) {
  int wakes = 0;
  std::optional<int> got;
  {
    auto [tx, rx] = IntChannel::create([&] { ++wakes; });
    EXPECT_EQ(wakes, 0);
    tx.send(1);
    EXPECT_EQ(wakes, 1);
    ASSERT_EQ(rx.try_receive(got), IntChannel::Poll::message) << "the message is there when woken";
    tx.send(2);
    tx.send(3);
    // Two more sends give two more wakes, one per message, not one per batch.
    EXPECT_EQ(wakes, 3);
    { auto gone = std::move(tx); }
    EXPECT_EQ(wakes, 4) << "a worker that ends without a last message still wakes the window";
  }
  {
    auto [tx, rx] = IntChannel::create([&] { ++wakes; });
    { auto gone = std::move(rx); }
    EXPECT_FALSE(tx.send(7));
    // The send to a gone receiver returns false and leaves the count at 4 from the first block.
    EXPECT_EQ(wakes, 4) << "a dropped message wakes nothing";
  }
}

TEST(Channel, BlockingReceiveWakesForMessagesFromAnotherThread) {
  auto [tx, rx] = IntChannel::create();
  std::thread worker([sender = std::move(tx)]() mutable {
    for (int i = 0; i < 100; ++i) sender.send(i);
  });
  int expected = 0;
  std::optional<int> got;
  while (rx.receive(got) == IntChannel::Poll::message) EXPECT_EQ(*got, expected++);
  worker.join();
  EXPECT_EQ(expected, 100);
}

}  // namespace
}  // namespace zelto
