/*
 * Tests for `run_update` and `start_update_worker`. Each test builds a release, an event channel
 * from `UpdateEvents::create` and an `ExitGate`, then runs the update. It drains the receiver,
 * expects exactly one `FailedEvent`, and checks that files on disk are unchanged. Most tests point
 * TMPDIR, TMP and TEMP at a test folder, so `platform::temp_dir()` and the stage folder below it
 * fall inside that folder. The first test works in the machine's real temporary folder instead.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/environment.hpp"
#include "platform/files.hpp"
#include "platform/os_error.hpp"
#include "platform/paths.hpp"
#include "support/test_env.hpp"
#include "support/undeletable_file.hpp"
#include "update/update_lock.hpp"
#include "update/update_worker.hpp"

namespace zelto {
namespace {

namespace fs = std::filesystem;

// Collects events while `receive` reports a message, in the order received. It stops at the first
// other poll result, so for a run that has already returned it yields just what was queued.
std::vector<UpdateEvent> drain(UpdateEvents::Receiver& receiver) {
  std::vector<UpdateEvent> events;
  std::optional<UpdateEvent> event;
  while (receiver.receive(event) == UpdateEvents::Poll::message) events.push_back(*event);
  return events;
}

// A release whose files live at a port nobody listens on: a run that got as
// far as a download would fail there.
GitHubRelease release_at_closed_port() {
  // Tag v0.2.4 with empty notes and date; both assets point at port 9 on the loopback address, so
  // nothing can be fetched.
  return GitHubRelease{"v0.2.4",
                       "",
                       "",
                       {{"zelto-windows.zip", 10, "https://127.0.0.1:9/zelto-windows.zip"},
                        {"sha256sums.txt", 10, "https://127.0.0.1:9/sha256sums.txt"}}};
}

// The Windows zip is served over plain http, and the other assets are a Linux tarball and the
// digest list, so no asset can be taken as the package.
GitHubRelease release_without_package() {
  return GitHubRelease{"v0.2.4",
                       "notes",
                       "2026-11-28T07:30:00Z",
                       {{"zelto-linux-x64.tar.gz", 10, "https://example.test/a.tar.gz"},
                        {"zelto-windows.zip", 10, "http://example.test/zelto-windows.zip"},
                        {"sha256sums.txt", 10, "https://example.test/sha256sums.txt"}}};
}

// Runs in the real temporary folder, so the marker alone shows whether the stage folder was
// touched before the no-package failure; it is removed at the end.
TEST(UpdateWorker, NoPackageFailsFirstAndLeavesTheStageFolderAlone) {
  const std::string temp = platform::temp_dir();
  // Building the path from a `u8string` makes `std::filesystem` read the bytes as UTF-8 rather
  // than the native narrow encoding.
  const fs::path stage = fs::path(std::u8string(temp.begin(), temp.end())) / "zelto_update_stage";
  fs::create_directories(stage);
  // The random suffix keeps this marker apart from any other file already in the shared stage
  // folder.
  const fs::path marker = stage / ("marker-" + std::to_string(std::random_device()()));
  std::ofstream(marker) << "kept";

  auto [sender, receiver] = UpdateEvents::create();
  auto gate = std::make_shared<ExitGate>();
  run_update({release_without_package(), "zelto.exe", std::move(sender), gate});

  const auto events = drain(receiver);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0],
            UpdateEvent(FailedEvent{"Không tìm thấy gói cài đặt phù hợp với hệ điều hành này."}));
  EXPECT_TRUE(fs::exists(marker));
  fs::remove(marker);
}

TEST(UpdateWorker, AStageFolderThatCannotBeEmptiedFailsBeforeAnyDownload) {
  // A program of an earlier run that cannot be deleted: unpacking the new
  // package over it could install the old program as the new one.
  testing::TempFolder temp("stage-test");
  testing::ScopedEnv tmpdir("TMPDIR", temp.path());
  testing::ScopedEnv tmp("TMP", temp.path());
  testing::ScopedEnv temp_env("TEMP", temp.path());
  ASSERT_EQ(platform::temp_dir(), temp.path());
  const std::string stale_dir = platform::join_path(
      platform::join_path(platform::join_path(temp.path(), "zelto_update_stage"), "extracted"),
      "zelto-0.2.3");
  ASSERT_TRUE(platform::create_directories(stale_dir));
  const std::string stale = platform::join_path(stale_dir, "zelto.exe");
  testing::UndeletableFile undeletable(stale, "old program");
  // Where the platform deletes the file anyway, the case cannot be built and the test is skipped.
  // Otherwise `deletion_error` holds the OS error code that the failure message must quote.
  if (!undeletable.deletion_error()) GTEST_SKIP() << undeletable.why_not();

  const std::string program = platform::join_path(temp.path(), "zelto.exe");
  auto [sender, receiver] = UpdateEvents::create();
  run_update({release_at_closed_port(), program, std::move(sender), std::make_shared<ExitGate>()});

  const auto events = drain(receiver);
  ASSERT_EQ(events.size(), 1u) << "no progress: nothing may be downloaded";
  // The expected text is made from the same error code through `os_error_from_code`, so it matches
  // whatever wording the system gives that code.
  EXPECT_EQ(
      events[0],
      UpdateEvent(FailedEvent{"Không tạo được thư mục tạm: " +
                              platform::os_error_from_code(*undeletable.deletion_error()).text()}));
  const auto kept = platform::read_file(stale);
  EXPECT_TRUE(kept && kept.value() == "old program");
  // No program at the target path shows no install step ran.
  EXPECT_FALSE(platform::path_exists(program));
}

// The stage package and the temporary copy stand for another run's work; both must keep their
// exact contents, and no program may appear.
TEST(UpdateWorker, ARunWhileAnotherHoldsTheUpdateLockTouchesNothing) {
  testing::TempFolder temp("lock-test");
  testing::ScopedEnv tmpdir("TMPDIR", temp.path());
  testing::ScopedEnv tmp("TMP", temp.path());
  testing::ScopedEnv temp_env("TEMP", temp.path());
  ASSERT_EQ(platform::temp_dir(), temp.path());
  // The other run's package in its stage folder, and its copy in flight.
  const std::string stage = platform::join_path(temp.path(), "zelto_update_stage");
  ASSERT_TRUE(platform::create_directories(stage));
  const std::string package = temp.write("zelto_update_stage/zelto-windows.zip", "half");
  const std::string copy = temp.write(".zelto.exe.Ab12Cd.zelto-tmp", "copy in flight");
  // Held by this process on another handle, as another window's run holds it.
  const auto other_run = take_update_lock();
  ASSERT_TRUE(other_run && other_run->held());

  const std::string program = platform::join_path(temp.path(), "zelto.exe");
  auto [sender, receiver] = UpdateEvents::create();
  run_update({release_at_closed_port(), program, std::move(sender), std::make_shared<ExitGate>()});

  const auto events = drain(receiver);
  ASSERT_EQ(events.size(), 1u) << "no progress: nothing may be downloaded";
  // The lock refusal is the only event: the run stops before the stage folder or the copy is
  // touched.
  EXPECT_EQ(events[0], UpdateEvent(FailedEvent{"Zelto đang được cập nhật trong một cửa sổ khác."}));
  const auto package_now = platform::read_file(package);
  EXPECT_TRUE(package_now && package_now.value() == "half");
  const auto copy_now = platform::read_file(copy);
  EXPECT_TRUE(copy_now && copy_now.value() == "copy in flight");
  EXPECT_FALSE(platform::path_exists(program));
}

TEST(UpdateWorker, TheDetachedWorkerReportsOverTheChannelAndThenLetsGo) {
  auto [sender, receiver] = UpdateEvents::create();
  auto gate = std::make_shared<ExitGate>();
  ASSERT_TRUE(
      start_update_worker({release_without_package(), "zelto.exe", std::move(sender), gate}));
  // `drain` ends only once the worker has dropped its sending end.
  const auto events = drain(receiver);
  ASSERT_EQ(events.size(), 1u);
  // Only the event's kind is checked here; its text is covered by the first test.
  EXPECT_TRUE(std::holds_alternative<FailedEvent>(events[0]));
  // Never entered, so closing does not wait.
  gate->close_and_wait();
}

}  // namespace
}  // namespace zelto
