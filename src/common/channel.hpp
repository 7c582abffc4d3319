#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace zelto {

// Unbounded first-in-first-out channel with one sending and one receiving
// end. Sending never blocks; a send after the receiving end is gone is
// dropped. Either end going away is visible to the other. A receiver that
// does not wait on the channel itself (a window waiting for input) can be
// given a wake, which the sending end calls after each message it delivers
// and once when it goes away.
template <typename T>
class Channel {
  struct State {
    std::mutex mutex;
    std::condition_variable ready;
    // Set once at creation, called outside the lock.
    std::function<void()> wake;
    std::deque<T> queue;
    bool sender_alive = true;
    bool receiver_alive = true;
  };

 public:
  class Sender {
   public:
    Sender() = default;
    explicit Sender(std::shared_ptr<State> s) : state_(std::move(s)) {}
    Sender(Sender&&) noexcept = default;
    Sender& operator=(Sender&& other) noexcept {
      close();
      state_ = std::move(other.state_);
      return *this;
    }
    Sender(const Sender&) = delete;
    Sender& operator=(const Sender&) = delete;
    ~Sender() { close(); }

    // Returns false when the receiving end is gone (the value is dropped).
    bool send(T value) const {
      if (!state_) return false;
      {
        std::lock_guard lock(state_->mutex);
        if (!state_->receiver_alive) return false;
        state_->queue.push_back(std::move(value));
      }
      state_->ready.notify_all();
      if (state_->wake) state_->wake();
      return true;
    }

   private:
    void close() {
      if (!state_) return;
      {
        std::lock_guard lock(state_->mutex);
        state_->sender_alive = false;
      }
      state_->ready.notify_all();
      if (state_->wake) state_->wake();
      state_.reset();
    }
    std::shared_ptr<State> state_;
  };

  enum class Poll { message, empty, disconnected };

  class Receiver {
   public:
    Receiver() = default;
    explicit Receiver(std::shared_ptr<State> s) : state_(std::move(s)) {}
    Receiver(Receiver&&) noexcept = default;
    Receiver& operator=(Receiver&& other) noexcept {
      close();
      state_ = std::move(other.state_);
      return *this;
    }
    Receiver(const Receiver&) = delete;
    Receiver& operator=(const Receiver&) = delete;
    ~Receiver() { close(); }

    // Takes the next message without waiting. `disconnected` only once the
    // queue is empty and the sending end is gone.
    Poll try_receive(std::optional<T>& out) {
      std::lock_guard lock(state_->mutex);
      return take_locked(out);
    }

    // Waits for the next message; `disconnected` when none can arrive.
    Poll receive(std::optional<T>& out) {
      std::unique_lock lock(state_->mutex);
      state_->ready.wait(lock, [&] { return !state_->queue.empty() || !state_->sender_alive; });
      return take_locked(out);
    }

   private:
    Poll take_locked(std::optional<T>& out) {
      if (!state_->queue.empty()) {
        out.emplace(std::move(state_->queue.front()));
        state_->queue.pop_front();
        return Poll::message;
      }
      out.reset();
      return state_->sender_alive ? Poll::empty : Poll::disconnected;
    }
    void close() {
      if (!state_) return;
      {
        std::lock_guard lock(state_->mutex);
        state_->receiver_alive = false;
        state_->queue.clear();
      }
      state_.reset();
    }
    std::shared_ptr<State> state_;
  };

  static std::pair<Sender, Receiver> create(std::function<void()> wake = {}) {
    auto state = std::make_shared<State>();
    state->wake = std::move(wake);
    return {Sender(state), Receiver(state)};
  }
};

}  // namespace zelto
