#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "common/text.hpp"
#include "platform/process.hpp"
#include "platform/platform_test_support.hpp"

namespace zelto::platform {
namespace {

// The started program reports its working folder in "started-in.txt" beside
// itself; it runs on its own, so wait for the report to appear.
std::optional<std::string> wait_for_report(const std::string& folder) {
  const std::string report = join_path(folder, "started-in.txt");
  for (int i = 0; i < 3000; ++i) {
    if (auto bytes = read_file(report); bytes && !bytes->empty()) return bytes.value();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return std::nullopt;
}

TEST(StartProgram, RunsTheProgramInItsOwnFolderEvenWithBlanksInThePath) {
  testing::TempFolder temp;
  for (const std::string& name : {std::string("plain"), std::string("Test User/Zelto app")}) {
    const std::string folder = temp / name;
    ASSERT_TRUE(create_directories(folder));
    const std::string program = join_path(folder, "zelto test.exe");
    const auto copied = copy_file(testing::helper_program("noisy-writer"), program);
    ASSERT_TRUE(copied) << copied.error().text();

    const auto started = start_program(program);
    ASSERT_TRUE(started) << started.error().text();
    const auto working_folder = wait_for_report(folder);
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
