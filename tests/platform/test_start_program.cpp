/*
 * Checks start_program with a copied helper that writes its working folder to started-in.txt
 * beside itself. The started program must run in its own folder, also when the folder and file
 * names contain blanks. A missing program must fail with code 2 and a text ending in the OS error
 * suffix.
 */
#include <gtest/gtest.h>

#include "common/text.hpp"
#include "platform/platform_test_support.hpp"
#include "platform/process.hpp"

namespace zelto::platform {
namespace {

TEST(StartProgram, RunsTheProgramInItsOwnFolderEvenWithBlanksInThePath) {
  testing::TempFolder temp;
  // Each pass gets a fresh folder; the second nests two levels and has blanks both in a folder
  // name and in the program's own name.
  for (const std::string& name : {std::string("plain"), std::string("Test User/Zelto app")}) {
    const std::string folder = temp / name;
    ASSERT_TRUE(create_directories(folder));
    const std::string program = join_path(folder, "zelto test.exe");
    const auto copied = copy_file(testing::helper_program("noisy-writer"), program);
    ASSERT_TRUE(copied) << copied.error().text();

    const auto started = start_program(program);
    ASSERT_TRUE(started) << started.error().text();
    // The program reports its working folder in a file beside itself.
    const auto working_folder = testing::wait_for_file(join_path(folder, "started-in.txt"));
    ASSERT_TRUE(working_folder) << "the program did not report from " << folder;
    EXPECT_TRUE(same_path(*working_folder, folder)) << *working_folder << " vs " << folder;
  }
}

TEST(StartProgram, AMissingProgramGivesTheFileNotFoundError) {
  testing::TempFolder temp;
  const auto started = start_program(temp / "zelto.exe");
  ASSERT_FALSE(started);
  EXPECT_EQ(started.error().code, 2u);
  EXPECT_TRUE(text::ends_with(started.error().text(), " (os error 2)")) << started.error().text();
}

}  // namespace
}  // namespace zelto::platform
