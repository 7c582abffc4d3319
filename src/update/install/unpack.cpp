#include "update/install/unpack.hpp"

#include "common/text.hpp"
#include "platform/files.hpp"
#include "platform/paths.hpp"
#include "platform/process.hpp"
#include "startup/install_paths.hpp"

namespace zelto {
namespace {

// Length of the single-quote character at the start of `s`, or 0.
std::size_t single_quote_length(std::string_view s) {
  if (s.empty()) return 0;
  if (s[0] == '\'') return 1;
  // U+2018..U+201B are E2 80 98..9B in UTF-8.
  if (s.size() >= 3 && static_cast<unsigned char>(s[0]) == 0xE2 &&
      static_cast<unsigned char>(s[1]) == 0x80 && static_cast<unsigned char>(s[2]) >= 0x98 &&
      static_cast<unsigned char>(s[2]) <= 0x9B) {
    return 3;
  }
  return 0;
}

}  // namespace

std::string powershell_literal(std::string_view text) {
  std::string out = "'";
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t quote = single_quote_length(text.substr(i));
    if (quote > 0) {
      const std::string_view q = text.substr(i, quote);
      out.append(q).append(q);
      i += quote;
    } else {
      out.push_back(text[i]);
      ++i;
    }
  }
  out.push_back('\'');
  return out;
}

std::string powershell_wildcard_escape(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '[' || c == ']' || c == '*' || c == '?' || c == '`') out.push_back('`');
    out.push_back(c);
  }
  return out;
}

std::string expand_archive_script(std::string_view archive, std::string_view destination) {
  // -DestinationPath has no literal form: it is read as a wildcard pattern,
  // so a folder such as "Lan [IT]" must be escaped to name itself.
  return "Expand-Archive -LiteralPath " + powershell_literal(archive) + " -DestinationPath " +
         powershell_literal(powershell_wildcard_escape(destination)) + " -Force";
}

Status<> unpack_package(const std::string& package_path, const std::string& unpack_dir) {
  using Out = Status<>;
  (void)platform::create_directories(unpack_dir);
  const std::string name = text::ascii_lower(platform::file_name(package_path));
  if (text::ends_with(name, ".zip")) {
    const auto run = platform::run_tool(
        "powershell", {"-NoProfile", "-Command", expand_archive_script(package_path, unpack_dir)});
    if (!run) return Out::fail(run.error().text());
    // An unpacking that stopped half-way (disk full, a locked file) can leave
    // a truncated program behind; it must never be installed.
    if (run->exit_code != 0) {
      return Out::fail(std::string(text::trim(text::from_utf8_lossy(run->std_err))));
    }
    return Out::ok({});
  }
  // A copy cut short (the temporary folder's disk full) leaves a truncated
  // program that must never be found and installed.
  const std::string program =
      platform::join_path(unpack_dir, std::string(install_names::program_file));
  if (const auto copied = platform::copy_file(package_path, program); !copied) {
    (void)platform::remove_file(program);
    return Out::fail(copied.error().text());
  }
  return Out::ok({});
}

}  // namespace zelto
