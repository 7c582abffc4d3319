/*
 * Turns the release tool's arguments, after the program name, into one `Command`. The first
 * argument selects help, pack, check or record. `ArgReader` walks the rest, splitting
 * "--name=value", taking a value from the next argument, and ending option parsing at "--". Each
 * subcommand parser stops at the first bad argument with a message. `record` reuses `parse_check`
 * with an out-directory pointer, which enables --out and disables --json.
 */
#include "command_line.hpp"

#include <utility>

#include "update/verify/signature_check.hpp"

namespace zelto::release_tool {

const char* const usage_text =
    "usage:\n"
    "  zelto-release pack --version X.Y.Z [--out DIR] zelto.exe [zelto-cli.exe] "
    "[zelto-launcher.exe]\n"
    "      writes DIR/zelto-windows-x64.zip (the files under one folder) and\n"
    "      DIR/SHA256SUMS.txt, then reads the archive back to check it\n"
    "  zelto-release check RELEASE.json [--installed VERSION] [--json] [--package FILE]\n"
    "                      [--digest-list FILE] [--public-key KEY]... [--signature FILE]\n"
    "      tells what the launcher would do with a saved answer of the release service\n"
    "      (gh api repos/OWNER/REPO/releases/latest > RELEASE.json); --installed defaults\n"
    "      to 0.2.3; --package compares a local package's SHA-256 with the digest list,\n"
    "      downloaded as the launcher downloads it unless --digest-list names a local copy;\n"
    "      --public-key (the second line of minisign.pub, repeatable; default: the keys\n"
    "      the tool was built with) checks the digest list's signature as a launcher\n"
    "      built with those keys does, on the published signature or --signature FILE\n"
    "      (a release record, zelto-release.json, is read as an answer)\n"
    "  zelto-release record ANSWER.json [--out DIR] [--installed VERSION] [--package FILE]\n"
    "                       [--digest-list FILE] [--public-key KEY]... [--signature FILE]\n"
    "      writes DIR/zelto-release.json, the release record launchers fetch from the web\n"
    "      host when the API refuses them, from the release's answer as published\n"
    "      (gh api repos/OWNER/REPO/releases/tags/TAG > ANSWER.json); it checks the record\n"
    "      as check does and writes nothing for a release the launcher would not install\n"
    "exit codes of check and record: 0 the release installs (record: and was written),\n"
    "  1 the launcher would not install it, 2 the file cannot be read or decoded (or the\n"
    "  command line is wrong)\n"
    "exit codes of pack: 0 written and checked, 1 refused or failed, 2 command line wrong\n";

namespace {

using Out = Result<Command>;

// Walks the arguments, splitting "--name=value" and taking option values.
class ArgReader {
 public:
  explicit ArgReader(const std::vector<std::string>& args) : args_(args) {}

  bool done() const { return next_ >= args_.size(); }

  // The next argument; `is_option` is set for "--name" forms before "--".
  std::string take(bool& is_option) {
    // For example, "--out=dist" returns "--out", sets `is_option` and keeps "dist" pending. The
    // first "--" ends options and the argument after it is returned as plain text even if it
    // starts with "--". A trailing "--" returns an empty plain string, which both parsers skip. A
    // later "--", and any argument of two characters or fewer, is plain text.
    std::string arg = args_[next_++];
    if (!options_over_ && arg == "--") {
      options_over_ = true;
      if (done()) {
        is_option = false;
        return {};
      }
      arg = args_[next_++];
    }
    is_option = !options_over_ && arg.size() > 2 && arg.compare(0, 2, "--") == 0;
    // Cleared on every take, so a value from "--a=x" never carries over to the next option.
    pending_value_.reset();
    if (is_option) {
      const auto eq = arg.find('=');
      if (eq != std::string::npos) {
        pending_value_ = arg.substr(eq + 1);
        arg.resize(eq);
      }
    }
    return arg;
  }

  // A pending "=value" is used first. Otherwise the next argument is consumed whatever it looks
  // like, so "--out --json" takes "--json" as the directory.
  std::optional<std::string> value() {
    if (pending_value_) return std::exchange(pending_value_, std::nullopt);
    if (done()) return std::nullopt;
    return args_[next_++];
  }

  // A "--flag=value" given to a flag that takes none.
  bool has_pending_value() const { return pending_value_.has_value(); }

 private:
  // Held by reference: the reader must not outlive the vector it was built on.
  const std::vector<std::string>& args_;
  std::size_t next_ = 0;
  bool options_over_ = false;
  std::optional<std::string> pending_value_;
};

Out parse_pack(ArgReader& reader) {
  PackCommand pack;
  bool have_version = false;
  while (!reader.done()) {
    bool is_option = false;
    const std::string arg = reader.take(is_option);
    if (!is_option) {
      // Empty positionals, from a trailing "--" or an empty argument, are dropped rather than
      // packed.
      if (!arg.empty()) pack.files.push_back(arg);
      continue;
    }
    // A repeated --version or --out keeps the last value.
    if (arg == "--version" || arg == "--out") {
      auto value = reader.value();
      if (!value) return Out::fail(arg + " needs a value");
      if (arg == "--version") {
        pack.version = std::move(*value);
        have_version = true;
      } else {
        pack.out_dir = std::move(*value);
      }
    } else {
      return Out::fail("pack: unknown option " + arg);
    }
  }
  // The two requirements are checked only after every argument is read, so an unknown option is
  // reported first.
  if (!have_version) return Out::fail("pack needs --version X.Y.Z");
  if (pack.files.empty()) return Out::fail("pack needs the files to put in the package");
  return Out::ok(std::move(pack));
}

// `check`, or with `out_dir` the check of `record`, which also takes --out
// and writes no report in JSON.
Out parse_check(ArgReader& reader, const std::string& name, std::string* out_dir = nullptr) {
  CheckCommand check;
  bool have_file = false;
  while (!reader.done()) {
    bool is_option = false;
    const std::string arg = reader.take(is_option);
    if (!is_option) {
      if (arg.empty()) continue;
      // A second positional fails at once instead of replacing the first.
      if (have_file) return Out::fail(name + " takes one release file");
      check.release_file = arg;
      have_file = true;
      continue;
    }
    // --json applies only to `check`; under `record` it reaches the last branch and is an unknown
    // option, and --out is likewise unknown under `check`.
    if (arg == "--json" && !out_dir) {
      // "--json=x" is refused rather than ignored.
      if (reader.has_pending_value()) return Out::fail("--json takes no value");
      check.json = true;
    } else if (arg == "--out" && out_dir) {
      auto value = reader.value();
      if (!value) return Out::fail(arg + " needs a value");
      *out_dir = std::move(*value);
    } else if (arg == "--installed" || arg == "--package" || arg == "--digest-list" ||
               arg == "--public-key" || arg == "--signature") {
      auto value = reader.value();
      if (!value) return Out::fail(arg + " needs a value");
      if (arg == "--installed") {
        check.installed_version = std::move(*value);
      } else if (arg == "--package") {
        check.package = std::move(*value);
      } else if (arg == "--public-key") {
        // Checked once here with `read_public_key` so a bad key fails at parse time; the text is
        // kept as given.
        if (!read_public_key(*value)) {
          return Out::fail("--public-key " + *value +
                           " is not a minisign public key (the second line of minisign.pub)");
        }
        check.public_keys.push_back(std::move(*value));
      } else if (arg == "--signature") {
        check.signature = std::move(*value);
      } else {
        // The only name left in that branch is --digest-list.
        check.digest_list = std::move(*value);
      }
    } else {
      return Out::fail(name + ": unknown option " + arg);
    }
  }
  if (!have_file) return Out::fail(name + " needs the release file");
  return Out::ok(std::move(check));
}

Out parse_record(ArgReader& reader) {
  RecordCommand record;
  // `record.out_dir` is filled through the pointer while the arguments are read.
  auto check = parse_check(reader, "record", &record.out_dir);
  if (!check) return check;
  // `parse_check` succeeds only with a `CheckCommand`, so `std::get` finds that alternative.
  record.check = std::get<CheckCommand>(std::move(check).value());
  return Out::ok(std::move(record));
}

}  // namespace

Result<Command> parse_command_line(const std::vector<std::string>& args) {
  if (args.empty()) return Out::fail("no command given");
  const std::string& command = args.front();
  // Help is recognised only as the first argument; after a command, "--help" is an unknown option.
  if (command == "--help" || command == "-h" || command == "help") return Out::ok(HelpCommand{});
  // The copy outlives every parse below, keeping the reader's reference valid.
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  ArgReader reader(rest);
  if (command == "pack") return parse_pack(reader);
  if (command == "check") return parse_check(reader, "check");
  if (command == "record") return parse_record(reader);
  return Out::fail("unknown command " + command);
}

}  // namespace zelto::release_tool
