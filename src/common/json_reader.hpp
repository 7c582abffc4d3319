#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

#include "common/result.hpp"

namespace zelto {

// Why `text` cannot be handed to the JSON reader as a whole JSON text, or
// nothing. The reader skips a byte order mark, which is no JSON whitespace,
// and takes a NUL byte for the end of its input, so whatever follows one
// would go unread. Neither byte can stand in a JSON text.
std::optional<std::string_view> json_text_problem(std::string_view text);

// A record built from the JSON reader's events. A reader that refuses an event
// says why through `fail`; a syntax error ends up there too.
class JsonEventReader : public nlohmann::json_sax<nlohmann::json> {
 public:
  std::string error;

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
    return fail(e.what());
  }

 protected:
  bool fail(std::string description) {
    error = std::move(description);
    return false;
  }
};

// Feeds `text`, which must be one whole JSON text and nothing else, to
// `reader`; fails with the reason as text (the text's own problem, the
// reader's refusal, or the parser's error). Never throws.
Status<> read_json(std::string_view text, JsonEventReader& reader);

}  // namespace zelto
