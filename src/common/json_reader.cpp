/*
 * Checks the text for bytes the parser would misread, then runs a strict event-driven parse with
 * the caller's reader and turns every outcome into a Status. Exceptions from the library come back
 * as their message.
 */
#include "common/json_reader.hpp"

#include <exception>

namespace zelto {

std::optional<std::string_view> json_text_problem(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") return "byte order mark";
  if (text.find('\0') != std::string_view::npos) return "NUL byte in the text";
  return std::nullopt;
}

Status<> read_json(std::string_view text, JsonEventReader& reader) {
  if (const auto problem = json_text_problem(text)) return Status<>::fail(std::string(*problem));
  bool ok = false;
  try {
    ok = nlohmann::json::sax_parse(text, &reader, nlohmann::json::input_format_t::json,
                                   /*strict=*/true);
  } catch (const std::exception& e) {
    return Status<>::fail(e.what());
  }
  // A refusal with no recorded reason gets a generic text.
  if (!ok) return Status<>::fail(reader.error.empty() ? "invalid JSON" : reader.error);
  return Status<>::ok({});
}

}  // namespace zelto
