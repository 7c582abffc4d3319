#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "common/text.hpp"
#include "platform/platform_test_support.hpp"
#include "platform/process.hpp"

namespace zelto::platform {
namespace {

// The system's own code for a timeout: ERROR_TIMEOUT, ETIMEDOUT.
#ifdef _WIN32
constexpr std::uint32_t kTimeoutCode = 1460;
#else
constexpr std::uint32_t kTimeoutCode = 110;
#endif
// And for an invalid argument: ERROR_INVALID_PARAMETER, EINVAL.
#ifdef _WIN32
constexpr std::uint32_t kInvalidArgumentCode = 87;
#else
constexpr std::uint32_t kInvalidArgumentCode = 22;
#endif

std::vector<std::string> zero_terminated(const std::string& bytes) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t end; (end = bytes.find('\0', start)) != std::string::npos; start = end + 1) {
    parts.push_back(bytes.substr(start, end - start));
  }
  EXPECT_EQ(start, bytes.size()) << "output does not end with a zero byte";
  return parts;
}

std::string pattern(char first, std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(first + i % 26);
  return bytes;
}

TEST(RunTool, ArgumentsArriveUnchangedThroughTheChildsOwnParsing) {
  const std::vector<std::string> args = {
      "plain",
      "",
      "two words",
      "C:\\Users\\Test User\\AppData\\Local\\Temp\\zelto_update_stage\\",
      "trailing\\",
      "C:\\no blank\\\\",
      "with \"quotes\" inside",
      "\"",
      "a\\\"b",
      "a\\\\\"b c\\",
      "tab\tinside",
      "  leading and trailing  ",
      "Cài đặt Zelto 🚀",
      "%PATH% & | < > ^ $HOME `x` 'y'",
      "",
  };
  const auto run = run_tool(testing::helper_program("arg-echo"), args);
  ASSERT_TRUE(run) << run.error().text();
  EXPECT_EQ(run->exit_code, 0u);
  EXPECT_EQ(zero_terminated(run->std_out), args);
}

TEST(RunTool, BothOutputsArriveWholeWhenEachOverflowsThePipe) {
  constexpr std::size_t size = 1024 * 1024 + 123;
  const auto run =
      run_tool(testing::helper_program("noisy-writer"), {"flood", std::to_string(size), "7"});
  ASSERT_TRUE(run) << run.error().text();
  EXPECT_EQ(run->exit_code, 7u);
  ASSERT_EQ(run->std_out.size(), size);
  ASSERT_EQ(run->std_err.size(), size);
  EXPECT_TRUE(run->std_out == pattern('a', size));
  EXPECT_TRUE(run->std_err == pattern('A', size));
}

TEST(RunTool, ExitCodesArePassedThroughAndAreNoError) {
  for (const char* code : {"0", "1", "42"}) {
    const auto run = run_tool(testing::helper_program("noisy-writer"), {"flood", "0", code});
    ASSERT_TRUE(run) << run.error().text();
    EXPECT_EQ(run->exit_code, static_cast<std::uint32_t>(std::stoul(code)));
    EXPECT_EQ(run->std_out, "");
    EXPECT_EQ(run->std_err, "");
  }
}

TEST(RunTool, AMissingProgramIsAStartErrorWithTheSystemsFileNotFoundCode) {
  testing::TempFolder temp;
  for (const std::string& program : {std::string("zelto-no-such-tool"),
                                     std::string("zelto-no-such-tool.exe"), temp / "missing.exe"}) {
    const auto run = run_tool(program, {"--version"});
    ASSERT_FALSE(run) << program;
    EXPECT_EQ(run.error().code, 2u);
    EXPECT_FALSE(run.error().message.empty());
    EXPECT_TRUE(text::ends_with(run.error().text(), "(os error 2)")) << run.error().text();
    EXPECT_EQ(run.error().text(), run.error().message + " (os error 2)");
  }
}

TEST(RunTool, ANulInTheProgramNameOrAnArgumentIsAStartErrorAndNothingRuns) {
  using namespace std::string_literals;
  // Passed on, each would reach the child cut short at the NUL (arg-echo would
  // run and echo the shortened texts).
  const struct {
    std::string program;
    std::vector<std::string> args;
  } cases[] = {
      {testing::helper_program("arg-echo"),
       {"-o", "C:\\Temp\\zelto-windows.zip\0.exe"s, "https://example/x"}},
      {testing::helper_program("arg-echo"), {"\0"s}},
      {testing::helper_program("arg-echo"), {"plain", "https://downloads.example/\0zelto.zip"s}},
      {"arg-echo\0.exe"s, {"--version"}},
  };
  for (const auto& c : cases) {
    const auto run = run_tool(c.program, c.args);
    ASSERT_FALSE(run) << "the tool was started: " << run->std_out;
    EXPECT_EQ(run.error().code, kInvalidArgumentCode) << run.error().text();
    EXPECT_TRUE(text::contains(run.error().message, "NUL")) << run.error().text();
  }
}

TEST(RunTool, AnOutputLimitEndsAToolThatWritesMoreAndKeepsOnlyTheLimit) {
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::size_t limit;
    bool cut_short;
  } cases[] = {
      {"without end", {"endless"}, 64 * 1024, true},
      {"exactly the limit on both outputs", {"flood", "65536", "5"}, 64 * 1024, false},
      {"one byte more", {"flood", "65537", "5"}, 64 * 1024, true},
  };
  for (const auto& c : cases) {
    RunOptions options;
    options.output_limit = c.limit;
    // Only should the limit not work: the tool would never end.
    options.time_limit = std::chrono::minutes(2);
    const auto run = run_tool(testing::helper_program("noisy-writer"), c.args, options);
    ASSERT_TRUE(run) << c.name << ": " << run.error().text();
    EXPECT_EQ(run->cut_short, c.cut_short) << c.name;
    EXPECT_LE(run->std_out.size(), c.limit) << c.name;
    EXPECT_LE(run->std_err.size(), c.limit) << c.name;
    if (!c.cut_short) {
      EXPECT_EQ(run->exit_code, 5u) << c.name;
      EXPECT_TRUE(run->std_out == pattern('a', c.limit)) << c.name;
      EXPECT_TRUE(run->std_err == pattern('A', c.limit)) << c.name;
    }
  }
  RunOptions options;
  options.output_limit = 10;
  options.time_limit = std::chrono::minutes(2);
  const auto small = run_tool(testing::helper_program("noisy-writer"), {"endless"}, options);
  ASSERT_TRUE(small) << small.error().text();
  EXPECT_EQ(small->std_out, "0.2.4\nabcd");
}

TEST(RunTool, ATimeLimitEndsAToolThatNeverEnds) {
  RunOptions options;
  options.time_limit = std::chrono::milliseconds(300);
  const auto run = run_tool(testing::helper_program("noisy-writer"), {"sleep"}, options);
  ASSERT_FALSE(run);
  EXPECT_EQ(run.error().code, kTimeoutCode) << run.error().text();
  EXPECT_FALSE(run.error().message.empty());

  // A tool that ends within its limit is unaffected by it.
  options.time_limit = std::chrono::minutes(5);
  const auto quick =
      run_tool(testing::helper_program("noisy-writer"), {"flood", "100000", "3"}, options);
  ASSERT_TRUE(quick) << quick.error().text();
  EXPECT_EQ(quick->exit_code, 3u);
  EXPECT_EQ(quick->std_out.size(), 100000u);
}

TEST(RunTool, WhileWaitingIsCalledOnTheCallingThreadAtItsIntervalUntilTheToolEnds) {
  // The tool ends only after the fifth call has created its file, so the
  // number of calls does not depend on how fast the machine is.
  testing::TempFolder temp;
  const std::string release = temp / "release.txt";
  const std::thread::id caller = std::this_thread::get_id();
  std::vector<std::chrono::steady_clock::time_point> calls;
  bool on_caller = true;
  RunOptions options;
  options.wait_interval = std::chrono::milliseconds(50);
  options.while_waiting = [&] {
    calls.push_back(std::chrono::steady_clock::now());
    on_caller = on_caller && std::this_thread::get_id() == caller;
    if (calls.size() == 5) {
      ASSERT_TRUE(platform::write_file_atomic(release, "go"));
    }
  };
  // Should the fifth call never come, the limit ends the tool and the test fails.
  options.time_limit = std::chrono::minutes(2);
  const auto started = std::chrono::steady_clock::now();
  const auto run =
      run_tool(testing::helper_program("noisy-writer"), {"until-exists", release}, options);
  const auto ended = std::chrono::steady_clock::now();
  ASSERT_TRUE(run) << run.error().text();
  EXPECT_EQ(run->exit_code, 0u);
  EXPECT_TRUE(on_caller);
  // Never closer together than the interval, and none after the tool has ended.
  EXPECT_GE(calls.size(), 5u);
  for (std::size_t i = 0; i < calls.size(); ++i) {
    const auto previous = i == 0 ? started : calls[i - 1];
    EXPECT_GE(calls[i] - previous, std::chrono::milliseconds(50)) << "call " << i;
    EXPECT_LE(calls[i], ended);
  }

  // With a time limit as well, the limit still ends the tool.
  options.time_limit = std::chrono::milliseconds(300);
  options.while_waiting = [] {};
  const auto limited = run_tool(testing::helper_program("noisy-writer"), {"sleep"}, options);
  ASSERT_FALSE(limited);
  EXPECT_EQ(limited.error().code, kTimeoutCode);
}

TEST(RunTool, TheTimeLimitHoldsWhenALeftChildKeepsTheOutputsOpen) {
  // The tool answers at once and ends, but a child it leaves behind holds the
  // pipes for far longer than the limit: past the limit the run stops reading
  // and counts as timed out, however long the child lives on.
  RunOptions options;
  options.time_limit = std::chrono::seconds(1);
  const auto started = std::chrono::steady_clock::now();
  const auto run =
      run_tool(testing::helper_program("noisy-writer"), {"leave-child", "12"}, options);
  const auto took = std::chrono::steady_clock::now() - started;
  ASSERT_FALSE(run) << "the run waited for the child and answered " << run->std_out;
  EXPECT_EQ(run.error().code, kTimeoutCode) << run.error().text();
  EXPECT_LT(took, std::chrono::seconds(8));
}

}  // namespace
}  // namespace zelto::platform
