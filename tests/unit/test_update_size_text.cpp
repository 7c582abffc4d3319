#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "update/fetch/size_text.hpp"

namespace zelto {
namespace {

TEST(MegabytesText, OneDecimalWithHalvesRoundedToEven) {
  constexpr std::uint64_t mib = 1024 * 1024;
  const struct {
    std::uint64_t bytes;
    const char* text;
  } cases[] = {
      {0, "0.0"},
      {12'582'912, "12.0"},
      {262'144, "0.2"},        // 0.25 exactly: half goes to the even 2
      {3 * mib / 4, "0.8"},    // 0.75 exactly: half goes to the even 8
      {262'145, "0.3"},        // just above the half
      {262'143, "0.2"},        // just below the half
      {mib * 21 / 20, "1.0"},  // 1,101,004 bytes: just below 1.05
      {mib + mib / 20 + 1, "1.1"},
      {mib * 999 / 1000, "1.0"},  // rounding carries into the whole part
      {mib / 20, "0.0"},          // 0.0499...
      {52'428 + 1, "0.1"},        // 0.05000...: above the half
      {std::numeric_limits<std::uint64_t>::max(), "17592186044416.0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(megabytes_text(c.bytes), c.text) << c.bytes;
  }
}

}  // namespace
}  // namespace zelto
