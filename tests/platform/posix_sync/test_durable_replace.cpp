// Files replaced through a temporary copy must reach the disk in the right
// order: the copy's data before the rename, the folder (and so the rename)
// before success is reported. A flush cannot be watched on a real disk, and a
// real disk does not fail one on request, so this executable puts its own
// fsync in front of the C library's: it records what each call flushes and
// what the target holds at that moment, and can make calls fail.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "platform/files.hpp"
#include "platform/os_error.hpp"
#include "platform/paths.hpp"
#include "platform/temporary_name.hpp"
#include "support/test_env.hpp"

namespace {

struct Flush {
  std::string path;    // what the descriptor refers to
  std::string target;  // the target's content at that moment
};

struct SyncWatch {
  std::string target;
  std::vector<Flush> flushes;
  // Which flushes fail with EIO, by the path they flush.
  std::function<bool(const std::string&)> fail;
  bool active = false;
} watch;

std::string contents(const std::string& path) {
  const auto bytes = zelto::platform::read_file(path);
  return bytes ? bytes.value() : "<none>";
}

std::string path_of(int fd) {
  char link[PATH_MAX + 1] = {};
  const std::string proc = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t n = ::readlink(proc.c_str(), link, PATH_MAX);
  return n > 0 ? std::string(link, static_cast<std::size_t>(n)) : std::string();
}

}  // namespace

extern "C" int fsync(int fd) {
  using Real = int (*)(int);
  static const Real real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "fsync"));
  if (watch.active) {
    const std::string path = path_of(fd);
    watch.flushes.push_back({path, contents(watch.target)});
    if (watch.fail && watch.fail(path)) {
      errno = EIO;
      return -1;
    }
  }
  return real(fd);
}

namespace zelto::platform {
namespace {

std::string real_path(const std::string& path) {
  char resolved[PATH_MAX + 1] = {};
  return ::realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : path;
}

struct Operation {
  const char* name;
  std::function<Status<OsError>(const std::string& source, const std::string& target)> run;
};

const Operation operations[] = {
    {"replace_file", [](const std::string& source,
                        const std::string& target) { return replace_file(source, target); }},
    {"write_file_atomic",
     [](const std::string&, const std::string& target) {
       return write_file_atomic(target, "new");
     }},
};

class DurableReplace : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_path_ = real_path(folder_.path());
    source_ = folder_.write("source", "new");
  }
  void TearDown() override { watch = {}; }

  // Runs `operation` over a fresh target holding "old"; the flushes that
  // `fail` picks by path fail with EIO.
  Status<OsError> run(const Operation& operation,
                      std::function<bool(const std::string&)> fail = {}) {
    target_ = folder_.write("target", "old");
    watch = {};
    watch.target = target_;
    watch.fail = std::move(fail);
    watch.active = true;
    auto result = operation.run(source_, target_);
    watch.active = false;
    return result;
  }

  std::vector<std::string> leftovers() const {
    std::vector<std::string> names;
    for (const auto& entry : list_directory(folder_.path()).value_or(std::vector<DirEntry>{})) {
      if (entry.name != "source" && entry.name != "target") names.push_back(entry.name);
    }
    return names;
  }

  zelto::testing::TempFolder folder_{"durable"};
  std::string folder_path_;
  std::string source_;
  std::string target_;
};

TEST_F(DurableReplace, TheCopyIsFlushedBeforeTheRenameAndTheFolderAfterIt) {
  for (const Operation& operation : operations) {
    SCOPED_TRACE(operation.name);
    ASSERT_TRUE(run(operation));
    ASSERT_EQ(watch.flushes.size(), 2u);
    // First the temporary copy, whole, while the target is still the old file.
    EXPECT_EQ(parent_folder(watch.flushes[0].path), folder_path_);
    EXPECT_TRUE(is_temporary_name(file_name(watch.flushes[0].path))) << watch.flushes[0].path;
    EXPECT_EQ(watch.flushes[0].target, "old");
    // Then the folder, once the rename has made the target the new file.
    EXPECT_EQ(watch.flushes[1].path, folder_path_);
    EXPECT_EQ(watch.flushes[1].target, "new");
    EXPECT_EQ(contents(target_), "new");
    EXPECT_TRUE(leftovers().empty());
  }
}

TEST_F(DurableReplace, AFailedFlushOfTheCopyFailsAndOneOfTheFolderDoesNot) {
  struct Case {
    const char* what;
    bool fails_folder;  // else the temporary copy's flush fails
    bool succeeds;
    const char* target;  // what the target holds afterwards
  };
  const Case cases[] = {
      // Nothing was renamed: the target is the old file whole.
      {"copy", false, false, "old"},
      // The rename is done, and the target is the new file: a failure would
      // report a completed replacement as one that did not happen.
      {"folder", true, true, "new"},
  };
  for (const Operation& operation : operations) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(operation.name) + ", failing flush of the " + c.what);
      const auto result = run(operation, [&](const std::string& path) {
        return (path == folder_path_) == c.fails_folder;
      });
      ASSERT_EQ(result.has_value(), c.succeeds);
      if (!c.succeeds) {
        EXPECT_EQ(result.error().code, static_cast<std::uint32_t>(EIO));
      }
      EXPECT_EQ(watch.flushes.size(), c.fails_folder ? 2u : 1u);
      EXPECT_EQ(contents(target_), c.target);
      EXPECT_TRUE(leftovers().empty());
    }
  }
}

}  // namespace
}  // namespace zelto::platform
