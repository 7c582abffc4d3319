#pragma once

#include <optional>
#include <string>
#include <vector>

// Test-only control of the process environment and of scratch folders.
namespace zelto::testing {

// Sets (or, with no value, removes) an environment variable for the life of
// the object, restoring the previous state afterwards.
class ScopedEnv {
 public:
  ScopedEnv(std::string name, const std::optional<std::string>& value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> saved_;
};

void set_env(const std::string& name, const std::optional<std::string>& value);

// A fresh, uniquely named folder in the temporary folder, removed with its
// contents when the object goes.
class TempFolder {
 public:
  explicit TempFolder(const std::string& tag);
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return path_; }
  // Writes `bytes` to `name` inside the folder and returns its path.
  std::string write(const std::string& name, const std::string& bytes) const;

 private:
  std::string path_;
};

// The names in `folder`, sorted; none when it cannot be listed.
std::vector<std::string> sorted_names_in(const std::string& folder);

}  // namespace zelto::testing
