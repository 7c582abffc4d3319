#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/environment.hpp"
#include "platform/file_lock.hpp"
#include "platform/files.hpp"
#include "platform/paths.hpp"
#include "support/test_env.hpp"
#include "update/update_lock.hpp"

namespace zelto {
namespace {

// The lock of the launcher's folder of this machine and of the user's
// temporary folder, here folders of the test's own.
class UpdateLock : public ::testing::Test {
 protected:
  std::string lock_file() const {
    return platform::join_path(platform::join_path(temp.path(), "Zelto"), "zelto_update.lock");
  }

  testing::TempFolder temp{"update-lock"};
  testing::ScopedEnv localappdata{"LOCALAPPDATA", temp.path()};
  testing::ScopedEnv tmpdir{"TMPDIR", temp.path()};
  testing::ScopedEnv tmp{"TMP", temp.path()};
  testing::ScopedEnv temp_env{"TEMP", temp.path()};
};

TEST_F(UpdateLock, AStartsCleanUpRunsHoldingTheLockOnlyWhenNoUpdateRuns) {
  ASSERT_EQ(platform::temp_dir(), temp.path());
  bool ran = false;
  bool held_meanwhile = false;
  EXPECT_TRUE(unless_an_update_runs([&] {
    ran = true;
    const auto other = try_update_lock();
    held_meanwhile = other && !other->held();
  }));
  EXPECT_TRUE(ran);
  EXPECT_TRUE(held_meanwhile) << "a run could start in the middle of the clean-up";

  // Held on another handle, as another process's run holds it.
  auto run = take_update_lock();
  ASSERT_TRUE(run && run->held());
  ran = false;
  EXPECT_FALSE(unless_an_update_runs([&] { ran = true; }));
  EXPECT_FALSE(ran);
  // A second run finds it held too, after its short wait.
  const auto second = take_update_lock();
  ASSERT_TRUE(second);
  EXPECT_FALSE(second->held());

  run->release();
  EXPECT_TRUE(unless_an_update_runs([&] { ran = true; }));
  EXPECT_TRUE(ran);
}

// A temporary-file cleaner that removes the lock's name while a run holds it
// must not let a second run in.
TEST_F(UpdateLock, ALockWhoseFileLostItsNameStillKeepsTheNextRunOut) {
  auto run = take_update_lock();
  ASSERT_TRUE(run && run->held());
  ASSERT_TRUE(platform::path_exists(lock_file()));
  // Windows refuses the delete while the lock is held; elsewhere it goes.
  if (platform::remove_file(lock_file())) {
    const auto second = take_update_lock();
    ASSERT_TRUE(second);
    EXPECT_FALSE(second->held());
  }
  run->release();
  const auto after = take_update_lock();
  ASSERT_TRUE(after);
  EXPECT_TRUE(after->held());
}

// A start's clean-up (which may replay an interrupted change for seconds)
// holds the lock without a run's mark: a window pressing Update waits for it
// instead of reporting another window's update.
TEST_F(UpdateLock, AStartsCleanUpIsWaitedForAndNotTakenForAnUpdate) {
  auto clean_up = try_update_lock();
  ASSERT_TRUE(clean_up && clean_up->held());
  std::thread ends([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    clean_up->release();
  });
  const auto run = take_update_lock();
  ends.join();
  ASSERT_TRUE(run);
  EXPECT_TRUE(run->held());
}

// A window of a launcher from before the lock moved may still be open while
// this one updates: each keeps the other's update and clean-up out.
TEST_F(UpdateLock, TheLockOfEarlierLaunchersIsHeldWithIt) {
  const std::string earlier = platform::join_path(temp.path(), "zelto_update.lock");
  {
    auto theirs = platform::try_lock_file(earlier);
    ASSERT_TRUE(theirs && theirs->held());
    const auto run = take_update_lock();
    ASSERT_TRUE(run);
    EXPECT_FALSE(run->held());
    bool ran = false;
    EXPECT_FALSE(unless_an_update_runs([&] { ran = true; }));
    EXPECT_FALSE(ran);
  }
  auto run = take_update_lock();
  ASSERT_TRUE(run && run->held());
  const auto theirs = platform::try_lock_file(earlier);
  ASSERT_TRUE(theirs);
  EXPECT_FALSE(theirs->held()) << "an earlier launcher could start an update meanwhile";
  run->release();
  EXPECT_TRUE(unless_an_update_runs([] {}));
}

}  // namespace
}  // namespace zelto
