#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_check.hpp"

namespace zelto::fuzz {

// Checks a reader of JSON records against a reference that applies the same
// rules to the JSON library's document tree. The tree is written back first,
// so the text both read has no repeated key and one form per number; the
// reader must read that text as it read the input, when it accepted it.
template <typename T, typename Decode, typename Reference>
void check_against_tree(std::string_view input, const std::optional<T>& decoded, Decode decode,
                        Reference reference) {
  using json = nlohmann::json;
  const json tree = json::parse(input, nullptr, /*allow_exceptions=*/false);
  if (tree.is_discarded()) {
    FUZZ_CHECK(!decoded.has_value());
    return;
  }
  const std::string canonical = tree.dump();
  const std::optional<T> product = decode(canonical);
  FUZZ_CHECK(product == reference(json::parse(canonical)));
  if (decoded) FUZZ_CHECK(product == decoded);
}

}  // namespace zelto::fuzz
