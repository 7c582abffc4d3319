#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "check_report.hpp"
#include "common/result.hpp"

// The tool's command line, parsed without touching anything.
namespace zelto::release_tool {

struct HelpCommand {};

struct PackCommand {
  std::string version;
  std::string out_dir = ".";
  std::vector<std::string> files;
};

struct CheckCommand {
  std::string release_file;
  std::string installed_version = default_installed_version;
  bool json = false;
  std::optional<std::string> package;
  // A local copy of the digest list, compared instead of downloading the
  // published one.
  std::optional<std::string> digest_list;
  // Publisher keys (minisign public-key lines) to check the digest list's
  // signature with; none: the keys the tool was built with, if any.
  std::vector<std::string> public_keys;
  // A local copy of the signature, checked instead of the published one.
  std::optional<std::string> signature;
};

// Writes the release record of a published release, after checking it as
// `check` does; the check's options stand as they do there.
struct RecordCommand {
  CheckCommand check;  // `release_file` is the release's answer
  std::string out_dir = ".";
};

using Command = std::variant<HelpCommand, PackCommand, CheckCommand, RecordCommand>;

// Options may stand anywhere, as "--name VALUE" or "--name=VALUE"; "--" ends
// them. The error is a one-line description for the usage message.
Result<Command> parse_command_line(const std::vector<std::string>& args);

extern const char* const usage_text;

}  // namespace zelto::release_tool
