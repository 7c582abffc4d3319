#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <random>
#include <string>
#include <thread>

#include "platform/environment.hpp"
#include "platform/files.hpp"
#include "platform/paths.hpp"

namespace zelto::platform::testing {

// A new empty folder in the temporary folder, removed with its contents at
// the end of the test.
class TempFolder {
 public:
  TempFolder() {
    std::random_device random;
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    path_ = join_path(temp_dir(), "zelto-platform-test-" + std::to_string(stamp) + "-" +
                                      std::to_string(random()));
    const auto made = create_directories(path_);
    EXPECT_TRUE(made) << (made ? "" : made.error().text());
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  ~TempFolder() { (void)remove_all(path_); }

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return join_path(path_, name); }

 private:
  std::string path_;
};

// The path of a helper program built beside the test executable ("arg-echo",
// "noisy-writer"), with the host's executable extension if it has one.
inline std::string helper_program(const std::string& name) {
  const std::string folder = parent_folder(own_executable_path().value_or("")).value_or("");
  const std::string bare = join_path(folder, name);
  return path_exists(bare + ".exe") ? bare + ".exe" : bare;
}

inline void write_text_file(const std::string& path, const std::string& bytes) {
  const auto written = write_file_atomic(path, bytes);
  ASSERT_TRUE(written) << path << ": " << written.error().text();
}

inline std::string read_text_file(const std::string& path) {
  const auto bytes = read_file(path);
  EXPECT_TRUE(bytes) << path << ": " << (bytes ? "" : bytes.error().text());
  return bytes ? bytes.value() : std::string();
}

// A program started on its own writes the file when it is ready; wait for the
// file to appear with some content (for a long time, as a safety net only).
inline std::optional<std::string> wait_for_file(const std::string& path) {
  for (int i = 0; i < 6000; ++i) {
    if (auto bytes = read_file(path); bytes && !bytes->empty()) return bytes.value();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return std::nullopt;
}

}  // namespace zelto::platform::testing
