/*
 * Tests the POSIX side of the launcher's file operations: a file moved aside and a copy renamed
 * over it, copies between file systems, how a held file is recognised, and replacing a read-only
 * file. Each test works in its own TempFolder, which is removed with its contents when the test
 * ends.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "platform/files.hpp"
#include "platform/paths.hpp"
#include "platform/platform_test_support.hpp"

namespace zelto::platform {
namespace {

using testing::read_text_file;
using testing::TempFolder;
using testing::write_text_file;

// Keeps the permission bits with setuid, setgid and sticky (mask 07777) and drops the file-type
// bits, so a regular file at 0555 compares equal to 0555u.
mode_t mode_of(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

TEST(FilesPosix, AFileMovedAsideKeepsItsPathUntilTheCopyIsRenamedOverIt) {
  TempFolder temp;
  const std::string launcher = temp / "zelto-launcher.exe";
  const std::string aside = temp / "zelto-launcher.old.exe";
  write_text_file(launcher, "running launcher");
  write_text_file(temp / "new launcher", "new launcher");
  // copy_beside returns the path it wrote, which is later renamed over the launcher and must no
  // longer exist afterwards.
  const auto copy = copy_beside(temp / "new launcher", launcher);
  ASSERT_TRUE(copy) << copy.error().text();

  ASSERT_TRUE(move_aside(launcher, aside));
  // A second name: the launcher's path is never empty.
  EXPECT_EQ(read_text_file(launcher), "running launcher");
  EXPECT_EQ(read_text_file(aside), "running launcher");
  ASSERT_TRUE(rename_over(copy.value(), launcher));
  EXPECT_EQ(read_text_file(launcher), "new launcher");
  EXPECT_EQ(read_text_file(aside), "running launcher");
  EXPECT_FALSE(path_exists(copy.value()));

  // Undone: the old file back in its place.
  ASSERT_TRUE(rename_over(aside, launcher));
  EXPECT_EQ(read_text_file(launcher), "running launcher");
  EXPECT_FALSE(path_exists(aside));
}

// Copies go through the kernel where it can, and on through a buffer where it
// cannot: between two file systems, and in more than one piece, every byte
// still arrives.
TEST(FilesPosix, ACopyFromAnotherFileSystemCarriesEveryByte) {
  TempFolder temp;
  struct stat memory {};
  struct stat disk {};
  // Without a /dev/shm on another device there is no second file system to copy from, so the test
  // is skipped rather than passed.
  if (::stat("/dev/shm", &memory) != 0 || ::stat(temp.path().c_str(), &disk) != 0 ||
      memory.st_dev == disk.st_dev) {
    GTEST_SKIP() << "no /dev/shm on another file system than " << temp.path();
  }
  TempFolder shared_memory_name;  // only for a name no other test run uses
  const std::string source =
      "/dev/shm/" + std::string(file_name(shared_memory_name.path())) + ".bin";
  std::string bytes;
  // A byte pattern with period 251, e.g. i=20 gives 260 % 251 = 9, so a piece copied to the wrong
  // offset changes the bytes.
  for (int i = 0; i < 3'000'000; ++i) bytes += static_cast<char>(i * 13 % 251);
  write_text_file(source, bytes);

  EXPECT_TRUE(copy_file(source, temp / "copied.bin"));
  const auto beside = copy_beside(source, temp / "beside.bin");
  (void)remove_file(source);
  EXPECT_TRUE(read_text_file(temp / "copied.bin") == bytes);
  ASSERT_TRUE(beside) << beside.error().text();
  EXPECT_TRUE(read_text_file(beside.value()) == bytes);
}

TEST(FilesPosix, NothingHoldsAFileAndAMissingSourceIsNoLock) {
  TempFolder temp;
  write_text_file(temp / "zelto.exe", "installed program");
  EXPECT_FALSE(file_is_held(temp / "zelto.exe"));
  // The source does not exist, so the rename fails, and that error must not count as the target
  // being held.
  const auto moved = rename_over(temp / "missing", temp / "zelto.exe");
  ASSERT_FALSE(moved);
  EXPECT_FALSE(is_held_elsewhere(moved.error()));
  EXPECT_TRUE(is_held_elsewhere(os_error_from_code(ETXTBSY)));
}

TEST(FilesPosix, ReadOnlyFilesAreReplacedAndTheSourcesModeIsKept) {
  // Both a writable (0644) and a read-only (0444) target end up with the source's 0555.
  for (const mode_t target_mode : {0644, 0444}) {
    SCOPED_TRACE(target_mode);
    TempFolder temp;
    write_text_file(temp / "new.exe", "new program");
    write_text_file(temp / "zelto.exe", "installed program");
    ASSERT_EQ(::chmod((temp / "new.exe").c_str(), 0555), 0);
    ASSERT_EQ(::chmod((temp / "zelto.exe").c_str(), target_mode), 0);
    const auto replaced = replace_file(temp / "new.exe", temp / "zelto.exe");
    ASSERT_TRUE(replaced) << replaced.error().text();
    EXPECT_EQ(read_text_file(temp / "zelto.exe"), "new program");
    EXPECT_EQ(mode_of(temp / "zelto.exe"), 0555u);
  }
}

}  // namespace
}  // namespace zelto::platform
