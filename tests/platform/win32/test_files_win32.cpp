/*
 * Windows checks of the file helpers an in-place program update relies on: renaming a running
 * executable and reusing its name, moving it aside and back, telling when another handle holds a
 * file, replacing over read-only or locked targets, and removing read-only entries. Tests with a
 * running program start a copied helper with "hold" on a thread and wait for its started-in.txt.
 * They then act on its files and write release.txt so it ends and the thread can be joined.
 * OpenFile plays the other holder with chosen sharing, and wide converts UTF-8 paths for direct
 * Win32 calls.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <thread>

#include "platform/files.hpp"
#include "platform/platform_test_support.hpp"
#include "platform/process.hpp"

namespace zelto::platform {
namespace {

using testing::read_text_file;
using testing::TempFolder;
using testing::write_text_file;

// Asks for the length first with no output buffer, then converts into a string of exactly that
// size; passing the byte count means no terminator is converted or stored.
std::wstring wide(const std::string& utf8) {
  const int n =
      ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  return out;
}

// An open handle on `path` with the given sharing, closed at the end of the scope.
class OpenFile {
 public:
  // Opens an existing file for reading; share sets what other opens may do meanwhile, with
  // FILE_SHARE_READ admitting readers only and 0 admitting nothing.
  OpenFile(const std::string& path, DWORD share)
      : handle_(::CreateFileW(wide(path).c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr)) {
    // A failed open only records a failure; handle_ then stays INVALID_HANDLE_VALUE and the
    // destructor skips closing it.
    EXPECT_NE(handle_, INVALID_HANDLE_VALUE) << path;
  }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  ~OpenFile() {
    if (handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
  }

 private:
  HANDLE handle_;
};

// A held program ends when the test writes release.txt; should the test fail
// before that, the limit ends it.
RunOptions hold_limit() {
  RunOptions options;
  options.time_limit = std::chrono::minutes(2);
  return options;
}

// Renames the held launcher away and copies another helper under its name while it still runs. The
// old run must still end with 0, and the name must then run the new program.
TEST(FilesWin32, ARunningProgramCanBeRenamedAndItsNameReused) {
  TempFolder temp;
  const std::string launcher = temp / "zelto-launcher.exe";
  const std::string old_launcher = temp / "zelto-launcher.old.exe";
  ASSERT_TRUE(copy_file(testing::helper_program("noisy-writer"), launcher));

  Result<ToolOutput, OsError> run = Result<ToolOutput, OsError>::fail({});
  std::thread running([&] { run = run_tool(launcher, {"hold"}, hold_limit()); });
  // Outcomes are kept and asserted only after join: an ASSERT here would return with the thread
  // still joinable, and destroying it then ends the process.
  const bool started = testing::wait_for_file(temp / "started-in.txt").has_value();

  const auto renamed = rename_file(launcher, old_launcher);
  const auto copied = copy_file(testing::helper_program("arg-echo"), launcher);
  // Written whatever happened above, so the held helper can end before join.
  write_text_file(temp / "release.txt", "go");
  running.join();

  ASSERT_TRUE(started);
  EXPECT_TRUE(renamed) << renamed.error().text();
  EXPECT_TRUE(copied) << copied.error().text();
  ASSERT_TRUE(run) << run.error().text();
  EXPECT_EQ(run->exit_code, 0u);
  const auto new_launcher = run_tool(launcher, {"x y"});
  ASSERT_TRUE(new_launcher) << new_launcher.error().text();
  // The length 4 takes in the literal's terminator: the argument comes back whole, blank included,
  // followed by one zero byte.
  EXPECT_EQ(new_launcher->std_out, std::string("x y", 4));
}

TEST(FilesWin32, TheRunningLauncherMovesAsideForItsCopyAndBackAgain) {
  TempFolder temp;
  const std::string launcher = temp / "zelto-launcher.exe";
  const std::string aside = temp / "zelto-launcher.old.exe";
  ASSERT_TRUE(copy_file(testing::helper_program("noisy-writer"), launcher));

  Result<ToolOutput, OsError> run = Result<ToolOutput, OsError>::fail({});
  std::thread running([&] { run = run_tool(launcher, {"hold"}, hold_limit()); });
  const bool started = testing::wait_for_file(temp / "started-in.txt").has_value();
  const auto copy = copy_beside(testing::helper_program("arg-echo"), launcher);
  // Each step runs only after the one before succeeded; otherwise the earlier error is carried on.
  // So in holds the chain's first failure, and copy.value() is read only when the copy exists.
  const auto moved = copy ? move_aside(launcher, aside) : Status<OsError>::fail(copy.error());
  const auto in = moved ? rename_over(copy.value(), launcher) : moved;
  const bool new_one_in =
      in && read_text_file(launcher) == read_text_file(testing::helper_program("arg-echo"));
  // Undone while the old launcher still runs from its aside name.
  const auto back = rename_over(aside, launcher);
  write_text_file(temp / "release.txt", "go");
  running.join();

  ASSERT_TRUE(started);
  ASSERT_TRUE(in) << in.error().text();
  EXPECT_TRUE(new_one_in);
  ASSERT_TRUE(back) << back.error().text();
  ASSERT_TRUE(run) << run.error().text();
  EXPECT_EQ(read_text_file(launcher), read_text_file(testing::helper_program("noisy-writer")));
  EXPECT_FALSE(path_exists(aside));
}

TEST(FilesWin32, AnOldFilePutBackOverTheRunningNewOneDisplacesIt) {
  // A start after an interrupted update runs the new launcher while it puts
  // the old one back in its place.
  TempFolder temp;
  const std::string launcher = temp / "zelto-launcher.exe";
  const std::string aside = temp / "zelto-launcher.old.exe";
  ASSERT_TRUE(copy_file(testing::helper_program("noisy-writer"), launcher));
  // Distinct text, so the final read shows which file took the launcher's name.
  write_text_file(aside, "old launcher");

  Result<ToolOutput, OsError> run = Result<ToolOutput, OsError>::fail({});
  std::thread running([&] { run = run_tool(launcher, {"hold"}); });
  const bool started = testing::wait_for_file(temp / "started-in.txt").has_value();
  const auto back = rename_over(aside, launcher);
  write_text_file(temp / "release.txt", "go");
  running.join();

  ASSERT_TRUE(started);
  ASSERT_TRUE(back) << back.error().text();
  EXPECT_EQ(read_text_file(launcher), "old launcher");
  EXPECT_FALSE(path_exists(aside));
}

TEST(FilesWin32, AFileHeldWithoutDeleteSharingIsSeenAsHeldUntilLetGo) {
  TempFolder temp;
  write_text_file(temp / "zelto.exe", "installed program");
  write_text_file(temp / "new.exe", "new");
  {
    // Read sharing without delete sharing: renames and deletes of this file are refused while the
    // handle stays open.
    OpenFile scanner(temp / "zelto.exe", FILE_SHARE_READ);
    EXPECT_TRUE(file_is_held(temp / "zelto.exe"));
    const auto aside = move_aside(temp / "zelto.exe", temp / "aside.exe");
    // Both the move aside and the rename over fail, and is_held_elsewhere classifies each error as
    // a holding one.
    ASSERT_FALSE(aside);
    EXPECT_TRUE(is_held_elsewhere(aside.error())) << aside.error().text();
    const auto over = rename_over(temp / "new.exe", temp / "zelto.exe");
    ASSERT_FALSE(over);
    EXPECT_TRUE(is_held_elsewhere(over.error())) << over.error().text();
    EXPECT_EQ(read_text_file(temp / "new.exe"), "new") << "kept for another try";
  }
  // Closing the handle ends the hold; a missing file is not held, and a not-found error does not
  // count as held.
  EXPECT_FALSE(file_is_held(temp / "zelto.exe"));
  EXPECT_FALSE(file_is_held(temp / "missing.exe"));
  EXPECT_FALSE(is_held_elsewhere(os_error_from_code(ERROR_FILE_NOT_FOUND)));
  EXPECT_TRUE(move_aside(temp / "zelto.exe", temp / "aside.exe"));
}

// Masks to the read-only bit, so comparisons see only that flag; a missing file's
// INVALID_FILE_ATTRIBUTES has every bit set and masks to read-only.
DWORD attributes_of(const std::string& path) {
  return ::GetFileAttributesW(wide(path).c_str()) & FILE_ATTRIBUTE_READONLY;
}

TEST(FilesWin32, ReadOnlyNeverStopsAReplacementAndTheSourcesAttributeIsKept) {
  struct Case {
    bool source_read_only;
    bool target_read_only;
  };
  for (const Case c : {Case{true, false}, Case{false, true}, Case{true, true}}) {
    SCOPED_TRACE(::testing::Message() << "source read-only " << c.source_read_only
                                      << ", target read-only " << c.target_read_only);
    TempFolder temp;
    write_text_file(temp / "new.exe", "new program");
    write_text_file(temp / "zelto.exe", "installed program");
    const DWORD source = c.source_read_only ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL;
    const DWORD target = c.target_read_only ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL;
    ASSERT_TRUE(::SetFileAttributesW(wide(temp / "new.exe").c_str(), source));
    ASSERT_TRUE(::SetFileAttributesW(wide(temp / "zelto.exe").c_str(), target));

    const auto replaced = replace_file(temp / "new.exe", temp / "zelto.exe");
    ASSERT_TRUE(replaced) << replaced.error().text();
    EXPECT_EQ(read_text_file(temp / "zelto.exe"), "new program");
    // Whatever the start, the target ends with the source's read-only bit.
    EXPECT_EQ(attributes_of(temp / "zelto.exe"), attributes_of(temp / "new.exe"));
    const auto entries = list_directory(temp.path());
    ASSERT_TRUE(entries);
    // Only new.exe and zelto.exe remain: the source stays and no temporary file is left.
    EXPECT_EQ(entries->size(), 2u) << "no temporary copy is left";

    // Read-only files are deleted too (leftover copies, the old launcher).
    const auto removed = remove_file(temp / "zelto.exe");
    EXPECT_TRUE(removed) << removed.error().text();
    EXPECT_TRUE(remove_file(temp / "new.exe"));
  }
}

TEST(FilesWin32, CopyingOverAFileOpenWithoutSharingFailsAndKeepsItWhole) {
  TempFolder temp;
  write_text_file(temp / "zelto.exe", "installed program");
  write_text_file(temp / "new.exe", "new");
  {
    // Share mode 0: no other open of the file succeeds while the handle lives.
    OpenFile holder(temp / "zelto.exe", 0);
    // Both calls run while the list is built, before the loop, each against the held file.
    for (const auto& result : {copy_file(temp / "new.exe", temp / "zelto.exe"),
                               replace_file(temp / "new.exe", temp / "zelto.exe")}) {
      // A sharing violation or a denied access, depending on the step that meets the handle.
      ASSERT_FALSE(result);
      EXPECT_NE(result.error().code, 0u);
      EXPECT_FALSE(result.error().message.empty());
    }
  }
  EXPECT_EQ(read_text_file(temp / "zelto.exe"), "installed program");
  // The replacement's temporary file was removed again.
  const auto entries = list_directory(temp.path());
  ASSERT_TRUE(entries);
  EXPECT_EQ(entries->size(), 2u);
}

TEST(FilesWin32, ReadOnlyEntriesAreRemovedWithTheirFolder) {
  TempFolder temp;
  const std::string stage = temp / "zelto_update_stage";
  ASSERT_TRUE(create_directories(join_path(stage, "extracted")));
  const std::string file = join_path(join_path(stage, "extracted"), "zelto.exe");
  write_text_file(file, "x");
  // Only the innermost file is read-only; remove_all still takes it and both folders above it.
  ASSERT_TRUE(::SetFileAttributesW(wide(file).c_str(), FILE_ATTRIBUTE_READONLY));
  const auto removed = remove_all(stage);
  EXPECT_TRUE(removed) << removed.error().text();
  EXPECT_FALSE(path_exists(stage));
}

}  // namespace
}  // namespace zelto::platform
