#pragma once

#include <cstdint>
#include <string>

namespace zelto {

// A byte count as mebibytes with exactly one decimal, an exact half rounded
// to the even digit: 12,582,912 gives "12.0", 262,144 gives "0.2".
std::string megabytes_text(std::uint64_t bytes);

}  // namespace zelto
