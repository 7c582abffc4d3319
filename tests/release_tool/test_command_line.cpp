/*
 * Exercises parse_command_line, which turns an argument list into one of the command alternatives
 * (CheckCommand, PackCommand, RecordCommand or HelpCommand) or into an error message. Each test
 * reads the chosen alternative with std::get, which throws when the parser picked a different
 * command, so a wrong command kind also fails the test. Together the tests pin down where options
 * may stand, the two spellings "--name=value" and "--name value", the defaults, the "--"
 * separator, and the inputs that must be refused.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_line.hpp"

namespace zelto::release_tool {
namespace {

using Args = std::vector<std::string>;

// Options may come before or after the release file, in either spelling; --json is a flag that
// takes no value.
TEST(CommandLine, ReadsCheckWithItsOptionsInAnyOrderAndEitherForm) {
  const auto parsed = parse_command_line({"check", "--installed=v0.2.1", "release.json", "--json",
                                          "--package", "p.zip", "--digest-list", "SUMS"});
  ASSERT_TRUE(parsed) << parsed.error();
  const auto& check = std::get<CheckCommand>(parsed.value());
  EXPECT_EQ(check.release_file, "release.json");
  EXPECT_EQ(check.installed_version, "v0.2.1");
  EXPECT_TRUE(check.json);
  EXPECT_EQ(check.package, "p.zip");
  EXPECT_EQ(check.digest_list, "SUMS");

  // With only the release file, the installed version falls back to a built-in default (here
  // "0.2.3"), json stays off and package stays unset.
  const auto plain = parse_command_line({"check", "r.json"});
  ASSERT_TRUE(plain);
  const auto& defaults = std::get<CheckCommand>(plain.value());
  EXPECT_EQ(defaults.installed_version, "0.2.3");
  EXPECT_FALSE(defaults.json);
  EXPECT_FALSE(defaults.package);
}

// After "--" every argument is a file, even one that starts with dashes; files may also come
// before the options.
TEST(CommandLine, ReadsPackAndTakesFilesAfterTheEndOfOptions) {
  const auto parsed = parse_command_line(
      {"pack", "zelto.exe", "--version", "0.2.4", "--out=dist", "--", "--odd name.exe"});
  ASSERT_TRUE(parsed) << parsed.error();
  const auto& pack = std::get<PackCommand>(parsed.value());
  EXPECT_EQ(pack.version, "0.2.4");
  EXPECT_EQ(pack.out_dir, "dist");
  EXPECT_EQ(pack.files, (Args{"zelto.exe", "--odd name.exe"}));
  // out_dir is "." when --out is not given.
  EXPECT_EQ(std::get<PackCommand>(parse_command_line({"pack", "--version", "1.0.0", "a"}).value())
                .out_dir,
            ".");
}

// record takes check's options, which land in its nested check member, and adds its own --out
// folder.
TEST(CommandLine, ReadsRecordWithTheChecksOptionsAndItsOutputFolder) {
  const auto parsed = parse_command_line(
      {"record", "--out", "dist", "answer.json", "--installed=0.2.4", "--digest-list", "SUMS"});
  ASSERT_TRUE(parsed) << parsed.error();
  const auto& record = std::get<RecordCommand>(parsed.value());
  EXPECT_EQ(record.out_dir, "dist");
  EXPECT_EQ(record.check.release_file, "answer.json");
  EXPECT_EQ(record.check.installed_version, "0.2.4");
  EXPECT_EQ(record.check.digest_list, "SUMS");
  EXPECT_EQ(std::get<RecordCommand>(parse_command_line({"record", "a.json"}).value()).out_dir, ".");
}

// Each list must give an error. Together they cover no command, an unknown command, a missing or
// extra release file, an option without its value, a value on a flag, unknown options, and options
// that belong to another command.
TEST(CommandLine, RefusesWhatItCannotRead) {
  const Args wrong[] = {
      {},
      {"publish"},
      {"check"},
      {"check", "a.json", "b.json"},
      {"check", "a.json", "--installed"},
      {"check", "a.json", "--json=yes"},
      {"check", "a.json", "--verbose"},
      {"check", "a.json", "--out", "dist"},  // check writes nothing
      {"record"},
      {"record", "--out", "dist"},
      {"record", "a.json", "--out"},
      {"record", "a.json", "b.json"},
      {"record", "a.json", "--json"},  // its report is for reading; the record is the output
      {"pack", "zelto.exe"},
      {"pack", "--version", "0.2.4"},
      {"pack", "--version"},
      {"pack", "--version", "0.2.4", "--sign", "zelto.exe"},
  };
  for (const Args& args : wrong) {
    std::string shown;
    // shown joins the arguments so that a failure names the list that was wrongly accepted.
    for (const auto& a : args) shown += a + " ";
    EXPECT_FALSE(parse_command_line(args)) << shown;
  }
  // --help alone yields HelpCommand rather than an error.
  EXPECT_TRUE(std::holds_alternative<HelpCommand>(parse_command_line({"--help"}).value()));
}

}  // namespace
}  // namespace zelto::release_tool
