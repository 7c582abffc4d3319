#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// Test-only: a real file that the file system refuses to delete for as long
// as the object lives.
namespace zelto::testing {

class UndeletableFile {
 public:
  // Creates `path` (its folder must exist) with `bytes` and makes it
  // undeletable. Windows: held open without delete sharing. POSIX: the folder
  // made read-only, or, for root, whom permissions do not stop, the file
  // marked immutable.
  UndeletableFile(const std::string& path, const std::string& bytes);
  ~UndeletableFile();
  UndeletableFile(const UndeletableFile&) = delete;
  UndeletableFile& operator=(const UndeletableFile&) = delete;

  // The system's error code a deletion gets, or absent when the file could
  // not be made undeletable here (the reason is in `why_not`).
  std::optional<std::uint32_t> deletion_error() const { return deletion_error_; }
  const std::string& why_not() const { return why_not_; }

 private:
  struct Hold;
  std::unique_ptr<Hold> hold_;
  std::optional<std::uint32_t> deletion_error_;
  std::string why_not_;
};

}  // namespace zelto::testing
