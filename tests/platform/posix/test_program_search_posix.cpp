/*
 * Checks how run_tool finds programs on POSIX and what it gives them. A trailing .exe in either
 * case falls back to the bare name, and the running executable's folder is searched before PATH.
 * The current folder and empty PATH entries are not searched, a name with a folder is run as
 * given, and standard input is the null device. PathVariable swaps PATH for one scope and restores
 * it in its destructor. The last test checks get_env and temp_dir against variables set directly.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/platform_test_support.hpp"
#include "platform/process.hpp"

namespace zelto::platform {
namespace {

// Sets PATH for one test and puts the old value back afterwards.
class PathVariable {
 public:
  // get_env gives nullopt for an unset PATH, so the destructor can tell unset from empty and put
  // back exactly what was there.
  explicit PathVariable(const std::string& value) : old_(get_env("PATH")) {
    ::setenv("PATH", value.c_str(), 1);
  }
  // Copying is deleted so the old value is restored once, by a single owner.
  PathVariable(const PathVariable&) = delete;
  PathVariable& operator=(const PathVariable&) = delete;
  ~PathVariable() {
    if (old_) {
      ::setenv("PATH", old_->c_str(), 1);
    } else {
      ::unsetenv("PATH");
    }
  }

 private:
  std::optional<std::string> old_;
};

void write_script(const std::string& path, const std::string& body) {
  testing::write_text_file(path, "#!/bin/sh\n" + body + "\n");
  ASSERT_EQ(::chmod(path.c_str(), 0755), 0);
}

TEST(ProgramSearchPosix, WindowsToolNamesFallBackToTheNameWithoutExe) {
  testing::TempFolder temp;
  // The script echoes all its arguments joined by blanks and exits 5, so "probe a b" shows that "a
  // b" arrived as one argument.
  write_script(temp / "zelto-probe", "echo \"probe $*\"; exit 5");
  PathVariable path(temp.path() + ":/usr/bin:/bin");
  for (const char* name : {"zelto-probe.exe", "zelto-probe.EXE", "zelto-probe"}) {
    const auto run = run_tool(name, {"a b"});
    ASSERT_TRUE(run) << name << ": " << run.error().text();
    EXPECT_EQ(run->exit_code, 5u);
    EXPECT_EQ(run->std_out, "probe a b\n");
  }
  // A real system tool reached the way the launcher names it.
  const auto sh = run_tool("sh.exe", {"-c", "printf %s \"$0\"; exit 3"});
  ASSERT_TRUE(sh) << sh.error().text();
  EXPECT_EQ(sh->exit_code, 3u);
  EXPECT_EQ(sh->std_out, "sh.exe");  // the name as the caller gave it
}

TEST(ProgramSearchPosix, TheLaunchersOwnFolderComesBeforePath) {
  testing::TempFolder temp;
  // This script comes first on PATH; if it ran it would print "impostor" and exit 99. The helper
  // found beside the test executable instead writes 10 pattern bytes and exits 0.
  write_script(temp / "noisy-writer", "echo impostor; exit 99");
  PathVariable path(temp.path() + ":/usr/bin:/bin");
  const auto run = run_tool("noisy-writer", {"flood", "10", "0"});
  ASSERT_TRUE(run) << run.error().text();
  EXPECT_EQ(run->exit_code, 0u);
  EXPECT_EQ(run->std_out, "abcdefghij");
}

TEST(ProgramSearchPosix, TheCurrentFolderAndEmptyPathEntriesAreNotSearched) {
  testing::TempFolder temp;
  write_script(temp / "zelto-here", "exit 0");
  char old_folder[4096];
  ASSERT_NE(::getcwd(old_folder, sizeof old_folder), nullptr);
  ASSERT_EQ(::chdir(temp.path().c_str()), 0);
  const auto run = [] {
    // The leading, doubled and trailing colons make empty entries, which a shell reads as the
    // current folder. The PathVariable lives only inside the lambda, so PATH is restored before
    // the working folder is.
    PathVariable path(":/usr/bin::/bin:");
    return run_tool("zelto-here", {});
  }();
  // The folder is restored before the ASSERTs, because a failing ASSERT returns at once and would
  // otherwise leave the process in the temporary folder.
  ASSERT_EQ(::chdir(old_folder), 0);
  ASSERT_FALSE(run);
  // 2 is ENOENT, meaning the program was not found rather than found in the current folder.
  EXPECT_EQ(run.error().code, 2u);

  // A name with a folder is used as it is.
  const auto direct = run_tool(temp / "zelto-here", {});
  ASSERT_TRUE(direct) << direct.error().text();
}

TEST(ProcessPosix, StandardInputIsTheNullDevice) {
  // cat reads end of file at once and exits 0, so the output is "[0]". An inherited terminal or
  // pipe could leave it waiting.
  const auto run = run_tool("sh", {"-c", "cat; echo \"[$?]\""});
  ASSERT_TRUE(run) << run.error().text();
  EXPECT_EQ(run->std_out, "[0]\n");
}

}  // namespace
}  // namespace zelto::platform

namespace zelto::platform {
namespace {

TEST(EnvironmentPosix, ASetButEmptyVariableIsSetAndTmpdirIsTheTemporaryFolder) {
  ::setenv("ZELTO_TEST_EMPTY", "", 1);
  EXPECT_EQ(get_env("ZELTO_TEST_EMPTY"), "");
  ::unsetenv("ZELTO_TEST_EMPTY");
  EXPECT_EQ(get_env("ZELTO_TEST_EMPTY"), std::nullopt);

  const auto old = get_env("TMPDIR");
  ::setenv("TMPDIR", "/var/tmp/Test User/", 1);
  // The trailing slash of TMPDIR is dropped, and an unset TMPDIR falls back to /tmp.
  EXPECT_EQ(temp_dir(), "/var/tmp/Test User");
  ::unsetenv("TMPDIR");
  EXPECT_EQ(temp_dir(), "/tmp");
  if (old) ::setenv("TMPDIR", old->c_str(), 1);
}

}  // namespace
}  // namespace zelto::platform
