/*
 * Test helpers that change process environment variables for a scope and make uniquely named
 * scratch folders that are removed afterwards. ScopedEnv reads the variable's current value with
 * platform::get_env before setting the new one, and on destruction restores that value or removes
 * the variable. TempFolder names each folder from a tag, a random number and a process-wide
 * counter.
 */
#include "support/test_env.hpp"

#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <random>
#include <utility>

#include "platform/environment.hpp"
#include "platform/files.hpp"
#include "platform/paths.hpp"

namespace zelto::testing {

void set_env(const std::string& name, const std::optional<std::string>& value) {
#ifdef _WIN32
  // The C runtime passes the change on to the process environment, which is
  // what the launcher reads. An empty value removes the variable there.
  _putenv_s(name.c_str(), value ? value->c_str() : "");
#else
  // On POSIX, setenv with overwrite 1 replaces any existing value, and unsetenv removes the
  // variable.
  if (value) {
    ::setenv(name.c_str(), value->c_str(), 1);
  } else {
    ::unsetenv(name.c_str());
  }
#endif
}

ScopedEnv::ScopedEnv(std::string name, const std::optional<std::string>& value)
    : name_(std::move(name)), saved_(platform::get_env(name_)) {
  set_env(name_, value);
}

ScopedEnv::~ScopedEnv() {
  set_env(name_, saved_);
}

TempFolder::TempFolder(const std::string& tag) {
  // The atomic counter keeps names distinct within the process even if random_device repeats a
  // value, and when folders are made from several threads.
  static std::atomic<unsigned> counter{0};
  path_ = platform::join_path(platform::temp_dir(), "zelto-" + tag + "-" +
                                                        std::to_string(std::random_device()()) +
                                                        "-" + std::to_string(counter++));
  (void)platform::create_directories(path_);
}

TempFolder::~TempFolder() {
  (void)platform::remove_all(path_);
}

std::string TempFolder::write(const std::string& name, const std::string& bytes) const {
  const std::string file = platform::join_path(path_, name);
  (void)platform::write_file_atomic(file, bytes);
  return file;
}

std::vector<std::string> sorted_names_in(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry :
       platform::list_directory(folder).value_or(std::vector<platform::DirEntry>{})) {
    names.push_back(entry.name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace zelto::testing
