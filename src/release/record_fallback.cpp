/*
 * Decides from the API's status text whether to fall back: exactly "403" or "429", or three
 * characters "5" plus two digits.
 */
#include "release/record_fallback.hpp"

namespace zelto {

namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

bool falls_back_to_record(std::string_view api_status) {
  if (api_status == "403" || api_status == "429") return true;
  return api_status.size() == 3 && api_status[0] == '5' && is_digit(api_status[1]) &&
         is_digit(api_status[2]);
}

}  // namespace zelto
