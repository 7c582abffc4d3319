#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

// Property checks of the fuzz targets. A broken property aborts, which
// libFuzzer reports as a crash and keeps the input as an artifact.
namespace zelto::fuzz {

[[noreturn]] inline void property_broken(const char* what, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: property broken: %s\n", file, line, what);
  std::abort();
}

inline std::string_view as_text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

}  // namespace zelto::fuzz

#define FUZZ_CHECK(condition)                                                         \
  do {                                                                                \
    if (!(condition)) ::zelto::fuzz::property_broken(#condition, __FILE__, __LINE__); \
  } while (false)
