/*
 * Moves hand over both descriptors and leave no_handle in the source, so its destructor or release
 * closes nothing.
 */
#include "platform/file_lock.hpp"

#include <utility>

namespace zelto::platform {

FileLock::FileLock(FileLock&& other) noexcept
    : handle_(std::exchange(other.handle_, no_handle)),
      guard_(std::exchange(other.guard_, no_handle)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  // Self-assignment must skip release, which would otherwise close the very handles it is about to
  // keep.
  if (this != &other) {
    release();
    handle_ = std::exchange(other.handle_, no_handle);
    guard_ = std::exchange(other.guard_, no_handle);
  }
  return *this;
}

FileLock::~FileLock() {
  release();
}

}  // namespace zelto::platform
