/*
 * Tests the launcher's config file: decode_config's strict reading of JSON, config_text's exact
 * output, their round trip, and save_config with load_config on a real file under APPDATA. The
 * fixture points APPDATA at a fresh temporary folder before each file test and restores it
 * afterwards, so loading and saving stay in that folder.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <string>

#include "installation/launcher_config.hpp"
#include "platform/environment.hpp"
#include "platform/files.hpp"
#include "platform/paths.hpp"

namespace zelto {
namespace {

using namespace std::string_literals;

// Flattens the decoded config to its version, absent when the text is rejected, so table cases
// compare a single value.
std::optional<std::string> decoded_version(const std::string& text) {
  const auto config = decode_config(text);
  if (!config) return std::nullopt;
  return config->installed_version;
}

TEST(DecodeConfig, AcceptsTheObjectAndTheArrayForm) {
  struct Case {
    std::string text;
    std::string version;
  };
  const Case cases[] = {
      {"{\n  \"installed_version\": \"0.2.3\"\n}", "0.2.3"},
      {R"({"other": [1, {"installed_version": 5}], "installed_version": "1.0", "x": null})", "1.0"},
      {R"({"installed_version": "1.0", "Installed_Version": 7, "other": {"a": [true]}})", "1.0"},
      {"{}", ""},
      {R"({"other": "x"})", ""},
      {R"(["0.2.4"])", "0.2.4"},
      {"[]", ""},
      {" \t\r\n{ \"installed_version\" : \"a\\\"b\\u00e9\" } \r\n\t ", "a\"b\xC3\xA9"},
      {R"({"installed_version": ""})", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decoded_version(c.text), c.version) << c.text;
  }
}

TEST(DecodeConfig, RejectsEverythingElse) {
  // Rejected: anything but an object or a one-string array, a version that is no string, a
  // repeated key, trailing text or commas, single quotes, a byte order mark or form feed around
  // the value, and any bytes after a NUL.
  const std::string cases[] = {
      "",
      "   \n",
      "\xEF\xBB\xBF{\"installed_version\": \"1.0\"}",  // a byte order mark is no whitespace
      "\"0.2.3\"",
      "null",
      "{\"installed_version\": 1}",
      "{\"installed_version\": null}",
      "{\"installed_version\": {\"v\": \"1\"}}",
      "{\"installed_version\": [\"1\"]}",
      "{\"installed_version\": \"1\", \"installed_version\": \"1\"}",
      "[\"1\", \"2\"]",
      "[\"1\", 2]",
      "[\"1\", []]",
      "[1]",
      "[null]",
      "{\"installed_version\": \"1\"} x",
      "{\"installed_version\": \"1\"}{}",
      "{\"installed_version\": \"1\",}",
      "{\"installed_version\": \"1\"",
      "{'installed_version': '1'}",
      "{\"installed_version\": \"1\"}\f",  // form feed is not JSON whitespace
      // The JSON reader stops at a NUL byte; what follows must not go unseen.
      "{\"installed_version\": \"1\"}\0anything"s,
      "[\"1\"]\0, \"2\"]"s,
  };
  for (const auto& text : cases) {
    EXPECT_FALSE(decode_config(text)) << text;
  }
}

TEST(ConfigText, IsThreeLinesWithoutATrailingLineFeed) {
  // Two blanks indent the one member, and the text ends at the closing brace.
  EXPECT_EQ(config_text("0.2.3"), "{\n  \"installed_version\": \"0.2.3\"\n}");
  EXPECT_EQ(config_text(""), "{\n  \"installed_version\": \"\"\n}");
}

TEST(ConfigText, EscapesLikeJsonAndKeepsOtherCharacters) {
  EXPECT_EQ(config_text(std::string("a\"b\\c\b\f\n\r\t\x01\x1f\x7f") + "\xC3\xA9\xF0\x9F\x98\x80"),
            "{\n  \"installed_version\": \"a\\\"b\\\\c\\b\\f\\n\\r\\t\\u0001\\u001f\x7f"
            "\xC3\xA9\xF0\x9F\x98\x80\"\n}");
  EXPECT_EQ(config_text(std::string("\0", 1)), "{\n  \"installed_version\": \"\\u0000\"\n}");
  EXPECT_EQ(config_text("/"), "{\n  \"installed_version\": \"/\"\n}");
}

TEST(ConfigText, DecodesBackToTheSameVersion) {
  // Quotes, a tab, a backslash, a control byte and non-ASCII letters each survive config_text
  // followed by decode_config.
  const std::string versions[] = {"0.2.3", "1.0 \"beta\"", "tab\there\\", "v\x02", "phiên bản"};
  for (const auto& version : versions) {
    EXPECT_EQ(decoded_version(config_text(version)), version) << version;
  }
}

// Points APPDATA at a fresh folder for the life of the test.
class ConfigFile : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = platform::get_env("APPDATA");
    // A random suffix keeps the folders of separate runs apart; if the folder cannot be made, the
    // test stops here.
    root_ = platform::join_path(platform::temp_dir(),
                                "zelto-config-test-" + std::to_string(std::random_device()()));
    ASSERT_TRUE(platform::create_directories(root_));
    set_appdata(root_);
    file_ = platform::join_path(platform::join_path(root_, "Zelto"), "launcher_config.json");
  }

  void TearDown() override {
    // When APPDATA was unset before, it is set to empty rather than removed.
    set_appdata(saved_.value_or(""));
    (void)platform::remove_all(root_);
  }

  static void set_appdata(const std::string& value) {
#ifdef _WIN32
    _putenv_s("APPDATA", value.c_str());
#else
    setenv("APPDATA", value.c_str(), 1);
#endif
  }

  std::optional<std::string> saved_;
  std::string root_;
  std::string file_;
};

TEST_F(ConfigFile, SaveWritesTheExactBytesAndLoadReadsThemBack) {
  // With no file the default is loaded, and the next check shows the Zelto folder was created all
  // the same.
  EXPECT_EQ(load_config(), LauncherConfig{});  // no file yet; the folder is created on the way
  EXPECT_TRUE(platform::path_exists(platform::join_path(root_, "Zelto")));

  save_config("0.2.3");
  const auto bytes = platform::read_file(file_);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(bytes.value(), "{\n  \"installed_version\": \"0.2.3\"\n}");
  EXPECT_EQ(load_config().installed_version, "0.2.3");

  // A longer version with quotes reads back whole, so saving replaces the old content instead of
  // writing over part of it.
  save_config("1.4.0 \"nightly\"");  // replaces the whole content
  EXPECT_EQ(load_config().installed_version, "1.4.0 \"nightly\"");
}

TEST_F(ConfigFile, UnusableFilesLoadTheDefault) {
  ASSERT_TRUE(platform::create_directories(platform::join_path(root_, "Zelto")));
  // Each content is written in turn and must load as the default: empty, invalid UTF-8 inside the
  // string, a byte order mark, a number as version, and a second object hidden after a NUL.
  const std::string unusable[] = {
      "",
      "{\"installed_version\": \"1\xFF\"}",  // not UTF-8
      "\xEF\xBB\xBF{\"installed_version\": \"1.0\"}",
      "{\"installed_version\": 1.0}",
      "{\"installed_version\": \"1.0\"}\0{\"installed_version\": \"9.9\"}"s,
  };
  for (const auto& content : unusable) {
    ASSERT_TRUE(platform::write_file_atomic(file_, content));
    EXPECT_EQ(load_config(), LauncherConfig{}) << content;
  }
}

}  // namespace
}  // namespace zelto
