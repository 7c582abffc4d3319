/*
 * Tests the small text record kept beside a partial download. partial_record_text writes a header
 * line, then address, size, tag and file lines in that fixed order, each ending in a newline.
 * read_partial_record accepts only that exact form. Writing refuses any field that could not be
 * read back, so what is written reads back to the same values.
 */
#include <gtest/gtest.h>

#include <string>

#include "update/fetch/partial_record.hpp"

namespace zelto {
namespace {

// A complete record and its exact text form, used by all three tests.
const PartialDownload sample{"https://downloads.example/v0.2.4/Zelto-Windows-x64.zip", 157286400,
                             "v0.2.4", "Zelto-Windows-x64.zip"};
const std::string sample_text =
    "zelto partial download 1\n"
    "address=https://downloads.example/v0.2.4/Zelto-Windows-x64.zip\n"
    "size=157286400\n"
    "tag=v0.2.4\n"
    "file=Zelto-Windows-x64.zip\n";

TEST(PartialRecord, IsWrittenInItsOneFormAndReadBack) {
  EXPECT_EQ(partial_record_text(sample), sample_text);
  EXPECT_EQ(read_partial_record(sample_text), sample);
  // Spaces, an equals sign inside the address, an empty tag, a zero size and UTF-8 text in the
  // file name all survive a round trip.
  const PartialDownload odd{"https://h/a b=c", 0, "", "Bản cập nhật.exe"};
  ASSERT_TRUE(partial_record_text(odd));
  EXPECT_EQ(read_partial_record(*partial_record_text(odd)), odd);
  // The largest 64-bit size is written and read back without loss.
  const PartialDownload largest{"https://h/x", UINT64_MAX, "v1", "x.zip"};
  EXPECT_EQ(read_partial_record(*partial_record_text(largest)), largest);
}

TEST(PartialRecord, FieldsThatWouldNotReadBackAreNotWritten) {
  // Refused fields: an empty address or file name, and any line break, NUL, DEL or invalid UTF-8
  // byte, each of which would break the one-line-per-field form.
  for (const PartialDownload& download : {
           PartialDownload{"", 1, "v1", "x.zip"},
           PartialDownload{"https://h/x", 1, "v1", ""},
           PartialDownload{"https://h/x\n", 1, "v1", "x.zip"},
           PartialDownload{"https://h/x", 1, "v1\r", "x.zip"},
           PartialDownload{"https://h/x", 1, std::string("v\0", 2), "x.zip"},
           PartialDownload{"https://h/x", 1, "v1", "x\x7f.zip"},
           PartialDownload{"https://h/\xff", 1, "v1", "x.zip"},
       }) {
    EXPECT_EQ(partial_record_text(download), std::nullopt) << download.address << download.tag;
  }
}

TEST(PartialRecord, AnythingButTheExactFormIsRefused) {
  // Applies one substitution to the sample text; each substitution must find its target, so every
  // row differs from the valid sample.
  const auto changed = [](std::string from, std::string to) {
    std::string text = sample_text;
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
  };
  // The size must be plain decimal, with no leading zero, sign, blank or exponent, and must fit in
  // 64 bits. Lines must end in a bare newline, keys must be exact and in order, and a tag may hold
  // no tab or invalid UTF-8. Nothing may be missing from the end of the text or follow it.
  for (const std::string& text : {
           std::string(),
           changed("zelto partial download 1", "zelto partial download 2"),
           changed("size=157286400", "size=0157286400"),
           changed("size=157286400", "size=+157286400"),
           changed("size=157286400", "size= 157286400"),
           changed("size=157286400", "size="),
           changed("size=157286400", "size=18446744073709551616"),
           changed("size=157286400", "size=1e6"),
           changed("tag=v0.2.4\n", "tag=v0.2.4\r\n"),
           changed("tag=v0.2.4\n", ""),
           changed("address=https", "address =https"),
           changed("address=https://downloads.example/v0.2.4/Zelto-Windows-x64.zip\n",
                   "address=\n"),
           changed("file=Zelto-Windows-x64.zip\n", "file=\n"),
           changed("tag=v0.2.4\nfile=Zelto-Windows-x64.zip\n",
                   "file=Zelto-Windows-x64.zip\ntag=v0.2.4\n"),
           changed("tag=v0.2.4", "tag=v0.2.4\ttest"),
           changed("tag=v0.2.4", "tag=v0.2.4\xc0\xaf"),
           sample_text + "\n",
           sample_text + "extra=1\n",
           sample_text.substr(0, sample_text.size() - 1),
       }) {
    EXPECT_EQ(read_partial_record(text), std::nullopt) << text;
  }
}

}  // namespace
}  // namespace zelto
