/*
 * Checks that install journals turn into text and back without loss, and that malformed text and
 * unwritable paths are refused. Two layouts are covered: version 1 with target and aside paths,
 * and version 2, which adds a run id, a copy path and progress per file, and leftovers.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "update/install/install_journal.hpp"

namespace zelto {
namespace {

TEST(InstallJournal, TextRoundTripsAndAnythingElseIsRefused) {
  // The second entry has an empty aside, which must survive the round trip as empty.
  const InstallJournal journal{false,
                               {{"C:\\Zelto\\zelto.exe", "C:\\Zelto\\.zelto.exe.old.zelto-tmp"},
                                {"/opt/zelto/zelto-cli.exe", ""}}};
  const auto text = install_journal_text(journal);
  ASSERT_TRUE(text);
  const auto parsed = parse_install_journal(*text);
  ASSERT_TRUE(parsed);
  EXPECT_FALSE(parsed->committed);
  ASSERT_EQ(parsed->files.size(), 2u);
  EXPECT_EQ(parsed->files[0].target, journal.files[0].target);
  EXPECT_EQ(parsed->files[0].aside, journal.files[0].aside);
  EXPECT_EQ(parsed->files[1].aside, "");
  // A header and a committed line with no file entries is enough for a valid version 1 journal.
  EXPECT_TRUE(parse_install_journal("zelto-install-journal 1\ncommitted\n")->committed);

  // A path containing a newline cannot be written, since each field takes one line; an empty
  // target is also refused.
  EXPECT_FALSE(install_journal_text({false, {{"a\nb", ""}}}));
  EXPECT_FALSE(install_journal_text({false, {{"", "x"}}}));
  // Each of these is refused: empty text, a missing state line, a wrong version for this layout, a
  // missing final newline, an unknown state, and stray or CR-terminated entry lines.
  for (const char* bad :
       {"", "zelto-install-journal 1\n", "zelto-install-journal 2\nmoving\n",
        "zelto-install-journal 1\nmoving", "zelto-install-journal 1\ndone\n",
        "zelto-install-journal 1\nmoving\n/a\n", "zelto-install-journal 1\nmoving\n\n/b\n",
        "zelto-install-journal 1\nmoving\n/a\r\n\n"}) {
    EXPECT_FALSE(parse_install_journal(bad)) << bad;
  }
}

TEST(InstallJournal, ARunsJournalKeepsEachFilesProgressAndTheLeftovers) {
  using P = InstallJournal::Progress;
  // This journal uses every field: a per-file copy path and progress state, a run id, and a list
  // of leftover paths.
  const InstallJournal journal{
      true,
      {{"C:\\Z\\zelto-cli.exe", "C:\\Z\\.zelto-cli.exe.r.zelto-aside",
        "C:\\Z\\.zelto-cli.exe.1.zelto-tmp", P::in},
       {"C:\\Z\\zelto.exe", "", "C:\\Z\\.zelto.exe.2.zelto-tmp", P::waiting},
       {"/z/zelto-launcher", "/z/.zelto-launcher.r.zelto-aside", "", P::aside}},
      "0123abcd",
      {"C:\\Z\\.zelto.exe.q.zelto-aside"}};
  const auto text = install_journal_text(journal);
  ASSERT_TRUE(text);
  const auto parsed = parse_install_journal(*text);
  ASSERT_TRUE(parsed);
  EXPECT_TRUE(parsed->committed);
  EXPECT_EQ(parsed->run, "0123abcd");
  ASSERT_EQ(parsed->files.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(parsed->files[i].target, journal.files[i].target);
    EXPECT_EQ(parsed->files[i].aside, journal.files[i].aside);
    EXPECT_EQ(parsed->files[i].copy, journal.files[i].copy);
    EXPECT_EQ(parsed->files[i].progress, journal.files[i].progress);
  }
  EXPECT_EQ(parsed->leftovers, journal.leftovers);

  const std::string head = "zelto-install-journal 2\nmoving\nrun r\n";
  // A files count must be present and plain decimal without leading zeros, must fit in 64 bits
  // (the last value is 2^64+1), and must match the entries that follow, with no blank or
  // CR-terminated lines.
  for (const std::string& bad : {head, head + "files 1\n", head + "files 1\n/a\n\n\ndone\n",
                                 head + "files 01\n", head + "files x\n", head + "files 0\n\n",
                                 std::string("zelto-install-journal 2\nmoving\nrun \nfiles 0\n"),
                                 head + "files 0\n/a\r\n", head + "files 18446744073709551617\n"}) {
    EXPECT_FALSE(parse_install_journal(bad)) << bad;
  }
  // A zero count with nothing after it is the smallest valid version 2 journal.
  EXPECT_TRUE(parse_install_journal(head + "files 0\n"));
}

}  // namespace
}  // namespace zelto
