// launcher_config.json as read at start-up, and the text written for a
// version. A second reader below applies the file's rules to the JSON
// library's document tree; both readers must agree.

#include <algorithm>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "common/text.hpp"
#include "fuzz_check.hpp"
#include "installation/launcher_config.hpp"
#include "json_tree_check.hpp"

namespace {

using json = nlohmann::json;

std::optional<std::string> reference_version(const json& j) {
  const json* value = nullptr;
  if (j.is_object()) {
    if (j.contains("installed_version")) value = &j["installed_version"];
  } else if (j.is_array()) {
    if (j.size() > 1) return std::nullopt;
    if (j.size() == 1) value = &j[0];
  } else {
    return std::nullopt;
  }
  if (value == nullptr) return std::string();
  if (!value->is_string()) return std::nullopt;
  return value->get<std::string>();
}

std::optional<std::string> optional_version(const zelto::Result<zelto::LauncherConfig>& decoded) {
  if (!decoded) return std::nullopt;
  return decoded.value().installed_version;
}

std::optional<std::string> decode_version(std::string_view text) {
  return optional_version(zelto::decode_config(text));
}

// The written file: three lines, the version a JSON string on the second.
void check_written(std::string_view version) {
  const std::string written = zelto::config_text(version);
  FUZZ_CHECK(zelto::text::is_valid_utf8(written));
  FUZZ_CHECK(written.starts_with("{\n  \"installed_version\": \""));
  FUZZ_CHECK(written.ends_with("\"\n}"));
  FUZZ_CHECK(std::count(written.begin(), written.end(), '\n') == 2);
  const auto read = zelto::decode_config(written);
  FUZZ_CHECK(read.has_value());
  if (zelto::text::is_valid_utf8(version)) FUZZ_CHECK(read.value().installed_version == version);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = zelto::fuzz::as_text(data, size);
  check_written(input);

  const auto decoded = zelto::decode_config(input);
  if (decoded) {
    const std::string& version = decoded.value().installed_version;
    FUZZ_CHECK(zelto::text::is_valid_utf8(version));
    check_written(version);
    // Nothing but white space may follow the value. (A NUL byte inside the
    // input ends the JSON reader's view early; that case has its own test.)
    if (input.find('\0') == std::string_view::npos) {
      FUZZ_CHECK(!zelto::decode_config(std::string(input) + "x").has_value());
    }
  }

  zelto::fuzz::check_against_tree(input, optional_version(decoded), decode_version,
                                  reference_version);
  return 0;
}
