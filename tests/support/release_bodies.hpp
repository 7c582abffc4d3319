#pragma once

#include <cstddef>
#include <string>

// Release bodies of a chosen length, as people write them: Vietnamese and
// English change lines with list markers, headings, blank lines, a download
// table. The same length always gives the same text.
namespace zelto::testing {

// A body of exactly `characters` Unicode characters (code points), many lines.
std::string long_release_body(std::size_t characters);

// One line of exactly `characters` code points: words and punctuation, no line
// feed, so the window has to wrap all of it.
std::string single_paragraph(std::size_t characters);

}  // namespace zelto::testing
