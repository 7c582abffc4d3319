// The release service's answer: the status/body split of the HTTP client's
// output and the decoding of the body into a GitHubRelease.
//
// The decoder reads parser events; a second decoder below reads the same
// rules off the JSON library's document tree, and both must agree.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "common/text.hpp"
#include "fuzz_check.hpp"
#include "json_tree_check.hpp"
#include "release/github_release.hpp"
#include "release/release_query.hpp"

namespace {

using json = nlohmann::json;
using zelto::GitHubAsset;
using zelto::GitHubRelease;

// Gives the string a JSON value holds, or nothing for any other kind, so a number or null where
// text is expected fails the whole record.
std::optional<std::string> text_value(const json& v) {
  if (!v.is_string()) return std::nullopt;
  return v.get<std::string>();
}

// An asset comes in two forms: an object holding all three keys (other keys are ignored), or an
// array of exactly three elements in the order name, size, address.
std::optional<GitHubAsset> reference_asset(const json& j) {
  const json* name = nullptr;
  const json* size = nullptr;
  const json* url = nullptr;
  if (j.is_object()) {
    if (!j.contains("name") || !j.contains("size") || !j.contains("browser_download_url")) {
      return std::nullopt;
    }
    name = &j["name"];
    size = &j["size"];
    url = &j["browser_download_url"];
  } else if (j.is_array() && j.size() == 3) {
    name = &j[0];
    size = &j[1];
    url = &j[2];
  } else {
    return std::nullopt;
  }
  GitHubAsset asset;
  const auto name_text = text_value(*name);
  const auto url_text = text_value(*url);
  // The size must be an unsigned JSON integer, so -1 or 3.5 rejects the asset, and with it the
  // release.
  if (!name_text || !url_text || !size->is_number_unsigned()) return std::nullopt;
  asset.name = *name_text;
  asset.size = size->get<std::uint64_t>();
  asset.browser_download_url = *url_text;
  return asset;
}

// The release takes the same two forms: an object in which any key but tag_name may be missing, or
// an array of one to four elements taken in field order, so ["v1"] gives a release with only a
// tag, empty texts and no assets.
std::optional<GitHubRelease> reference_release(const json& j) {
  // Field values in declaration order; null where the field is not given.
  const json* fields[4] = {nullptr, nullptr, nullptr, nullptr};
  static const char* const names[4] = {"tag_name", "body", "published_at", "assets"};
  if (j.is_object()) {
    for (int i = 0; i < 4; ++i) {
      if (j.contains(names[i])) fields[i] = &j[names[i]];
    }
  } else if (j.is_array() && !j.empty() && j.size() <= 4) {
    for (std::size_t i = 0; i < j.size(); ++i) fields[i] = &j[i];
  } else {
    return std::nullopt;
  }
  // Without a tag there is no release, whichever form was read.
  if (fields[0] == nullptr) return std::nullopt;
  GitHubRelease release;
  std::string* texts[3] = {&release.tag_name, &release.body, &release.published_at};
  for (int i = 0; i < 3; ++i) {
    // A missing text field keeps its empty default; a present one must be a string.
    if (fields[i] == nullptr) continue;
    const auto value = text_value(*fields[i]);
    if (!value) return std::nullopt;
    *texts[i] = *value;
  }
  // The asset list may be left out, but when given it must be an array, and one bad asset rejects
  // the release.
  if (fields[3] != nullptr) {
    if (!fields[3]->is_array()) return std::nullopt;
    for (const json& element : *fields[3]) {
      auto asset = reference_asset(element);
      if (!asset) return std::nullopt;
      release.assets.push_back(std::move(*asset));
    }
  }
  return release;
}

// Writes every field under its key, so this text takes the object branch of both decoders.
json as_object(const GitHubRelease& r) {
  json assets = json::array();
  for (const GitHubAsset& a : r.assets) {
    assets.push_back(
        {{"name", a.name}, {"size", a.size}, {"browser_download_url", a.browser_download_url}});
  }
  return {{"tag_name", r.tag_name},
          {"body", r.body},
          {"published_at", r.published_at},
          {"assets", assets}};
}

// Writes the record as nested arrays in field order, the array branch of both decoders.
json as_array(const GitHubRelease& r) {
  json assets = json::array();
  for (const GitHubAsset& a : r.assets) {
    assets.push_back(json::array({a.name, a.size, a.browser_download_url}));
  }
  return json::array({r.tag_name, r.body, r.published_at, assets});
}

// Covers asset names and addresses as well as the three release texts.
bool all_text_valid(const GitHubRelease& r) {
  using zelto::text::is_valid_utf8;
  bool valid = is_valid_utf8(r.tag_name) && is_valid_utf8(r.body) && is_valid_utf8(r.published_at);
  for (const GitHubAsset& a : r.assets) {
    valid = valid && is_valid_utf8(a.name) && is_valid_utf8(a.browser_download_url);
  }
  return valid;
}

std::optional<GitHubRelease> optional_value(const zelto::Result<GitHubRelease>& decoded) {
  if (!decoded) return std::nullopt;
  return decoded.value();
}

std::optional<GitHubRelease> optional_decode(std::string_view text) {
  return optional_value(zelto::decode_release(text));
}

// The output must end with the status after its last line feed, and the body is everything before
// it. For "abc\n200" the body is "abc" and the status must occur within "200". Output without a
// line feed gives no split.
void check_split(std::string_view output) {
  const auto split = zelto::split_status_and_body(output);
  const std::size_t last_line_feed = output.rfind('\n');
  FUZZ_CHECK(split.has_value() == (last_line_feed != std::string_view::npos));
  if (!split) return;
  FUZZ_CHECK(split->body == output.substr(0, last_line_feed));
  FUZZ_CHECK(split->status.find('\n') == std::string::npos);
  FUZZ_CHECK(output.substr(last_line_feed + 1).find(split->status) != std::string_view::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = zelto::fuzz::as_text(data, size);
  check_split(input);

  const auto decoded = zelto::decode_release(input);

  // The input as the body of an answer: kept with status 200 only.
  const std::string as_body(input);
  // With "\n200" appended, the answer must give just what the plain decoder gives, or fail where
  // it fails; the same body with 404 never gives a release.
  const auto accepted = zelto::parse_release_answer(as_body + "\n200");
  FUZZ_CHECK(accepted.has_value() == decoded.has_value());
  if (accepted) FUZZ_CHECK(*accepted == decoded.value());
  FUZZ_CHECK(!zelto::parse_release_answer(as_body + "\n404").has_value());

  if (decoded) {
    const GitHubRelease& release = decoded.value();
    FUZZ_CHECK(all_text_valid(release));
    // Both written forms of the record decode back to it.
    const auto from_object = zelto::decode_release(as_object(release).dump());
    FUZZ_CHECK(from_object && from_object.value() == release);
    // dump(2) indents the text, so this decode also meets white space and line breaks between
    // tokens.
    const auto from_array = zelto::decode_release(as_array(release).dump(2));
    FUZZ_CHECK(from_array && from_array.value() == release);
    // Nothing but white space may follow the value. (A NUL byte inside the
    // input ends the JSON reader's view early; that case has its own test.)
    if (input.find('\0') == std::string_view::npos) {
      // A letter or a digit after an accepted value must make the decode fail.
      FUZZ_CHECK(!zelto::decode_release(as_body + "x").has_value());
      FUZZ_CHECK(!zelto::decode_release(as_body + "0").has_value());
    }
  }

  // Last, the decoder is checked against reference_release, both reading the library's canonical
  // rewrite of the input.
  zelto::fuzz::check_against_tree(input, optional_value(decoded), optional_decode,
                                  reference_release);
  return 0;
}
