/*
 * Messages an update run posts on its channel: progress with a fraction, completion with the
 * installed program's path and version, or failure with a message. Defaulted equality compares
 * every field.
 */
#pragma once

#include <string>
#include <variant>

#include "common/channel.hpp"

namespace zelto {

struct ProgressEvent {
  std::string message;
  float fraction = 0.0f;
  friend bool operator==(const ProgressEvent&, const ProgressEvent&) = default;
};

struct FinishedEvent {
  std::string program_path;
  std::string version;
  friend bool operator==(const FinishedEvent&, const FinishedEvent&) = default;
};

struct FailedEvent {
  std::string message;
  friend bool operator==(const FailedEvent&, const FailedEvent&) = default;
};

using UpdateEvent = std::variant<ProgressEvent, FinishedEvent, FailedEvent>;
using UpdateEvents = Channel<UpdateEvent>;

}  // namespace zelto
