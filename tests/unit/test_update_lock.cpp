#include <gtest/gtest.h>

#include <string>

#include "platform/environment.hpp"
#include "support/test_env.hpp"
#include "update/update_lock.hpp"

namespace zelto {
namespace {

// The lock of the user's temporary folder, here a folder of the test's own.
class UpdateLock : public ::testing::Test {
 protected:
  testing::TempFolder temp{"update-lock"};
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

}  // namespace
}  // namespace zelto
