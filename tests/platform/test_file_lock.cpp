/*
 * Tests try_lock_file. A lock taken through one handle is held against every other handle, even
 * one in the same process, until it is released, and moving a lock passes it on. A folder that
 * does not exist is an error, and a process that exits holding the lock frees it. held_now is the
 * probe used throughout.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/file_lock.hpp"
#include "platform/platform_test_support.hpp"
#include "platform/process.hpp"

namespace zelto::platform {
namespace {

using testing::helper_program;
using testing::TempFolder;
using testing::write_text_file;

// Takes a fresh lock and drops it at the end of scope; true means nobody else held the path. An
// error counts as not held and also fails the test.
bool held_now(const std::string& path) {
  auto lock = try_lock_file(path);
  EXPECT_TRUE(lock) << lock.error().text();
  return lock && lock->held();
}

TEST(FileLock, ASecondTakerFindsItHeldUntilTheFirstLetsGo) {
  TempFolder folder;
  const std::string path = folder / "update.lock";
  auto first = try_lock_file(path);
  ASSERT_TRUE(first) << first.error().text();
  ASSERT_TRUE(first->held());
  // Another handle of the same process is another holder.
  EXPECT_FALSE(held_now(path));
  EXPECT_FALSE(held_now(path));

  // Moving passes the lock on without releasing it.
  FileLock moved = std::move(first.value());
  EXPECT_TRUE(moved.held());
  EXPECT_FALSE(held_now(path));
  moved.release();
  EXPECT_FALSE(moved.held());
  // Once released, the probe gets the lock. The probe's own lock is dropped at the end of its
  // scope, so the next probe gets it as well.
  EXPECT_TRUE(held_now(path));
  // Nothing is left locked by the taker that just let go, and the file stays.
  EXPECT_TRUE(held_now(path));
  EXPECT_TRUE(path_exists(path));
}

TEST(FileLock, AFileThatCannotBeMadeIsAnError) {
  TempFolder folder;
  // try_lock_file does not create the missing folder.
  const auto lock = try_lock_file(join_path(folder / "missing folder", "update.lock"));
  EXPECT_FALSE(lock);
}

// The holder never lets go itself: it ends the process with the lock taken.
TEST(FileLock, TheEndOfTheHoldingProcessFreesIt) {
  TempFolder folder;
  const std::string path = folder / "update.lock";
  const std::string ready = folder / "ready";
  const std::string stop = folder / "stop";
  bool checked = false;
  bool held_elsewhere = false;
  RunOptions options;
  options.time_limit = std::chrono::seconds(60);
  options.wait_interval = std::chrono::milliseconds(10);
  // Runs on the calling thread every 10 ms. Once the helper has made the ready file, it probes the
  // lock a single time and then writes the stop file that lets the helper exit.
  options.while_waiting = [&] {
    if (checked || !path_exists(ready)) return;
    checked = true;
    auto lock = try_lock_file(path);
    held_elsewhere = lock && !lock->held();
    write_text_file(stop, "stop");
  };
  const auto ran = run_tool(helper_program("lock-holder"), {path, ready, stop}, options);
  ASSERT_TRUE(ran) << ran.error().text();
  EXPECT_EQ(ran->exit_code, 0u);
  ASSERT_TRUE(checked);
  EXPECT_TRUE(held_elsewhere);
  // After the helper has exited, nothing holds the lock.
  EXPECT_TRUE(held_now(path));
}

}  // namespace
}  // namespace zelto::platform
