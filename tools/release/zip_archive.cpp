/*
 * Writes and reads whole zip archives held in memory as name-and-bytes entries, using minizip
 * handles from create_zip_file and open_unzip_file. write_zip stamps every entry with one DOS time
 * from zip_time and adds the entries one by one through write_entry. read_zip walks the archive
 * and lets read_current unpack each entry in full. Each handle is owned by a unique_ptr with one
 * of the closer structs, so every early return still closes the archive.
 */
#include "zip_archive.hpp"

#include <algorithm>
#include <chrono>
#include <memory>

#include "zip_file.hpp"

namespace zelto::release_tool {
namespace {

// "Version made by": Unix (3) in the high byte, so external attributes carry a
// Unix mode; 2.0 in the low byte, what deflate needs.
constexpr uLong made_by_unix = (3u << 8) | 20u;
// Regular file, rwxr-xr-x, in the high 16 bits; the DOS "archive" bit below.
constexpr uLong executable_file_attributes = (0100755ul << 16) | 0x20ul;
// Pieces of 1 MiB for writing and reading, so each piece fits the unsigned length that minizip's
// calls take.
constexpr std::size_t chunk = 1u << 20;

// Splits UTC seconds into calendar fields. The year stays whole and months count from 0, so
// midnight on 1 January 2000 gives year 2000, month 0, day 1.
tm_zip zip_time(ZipTime seconds) {
  using namespace std::chrono;
  // DOS times cannot hold anything before 1980.
  const sys_seconds at{std::chrono::seconds{std::max<ZipTime>(seconds, 315532800)}};
  const sys_days day = floor<days>(at);
  const year_month_day date{day};
  const hh_mm_ss time{at - day};
  tm_zip out{};
  out.tm_year = static_cast<uInt>(static_cast<int>(date.year()));
  out.tm_mon = static_cast<uInt>(unsigned(date.month()) - 1);
  out.tm_mday = static_cast<uInt>(unsigned(date.day()));
  out.tm_hour = static_cast<uInt>(time.hours().count());
  out.tm_min = static_cast<uInt>(time.minutes().count());
  out.tm_sec = static_cast<uInt>(time.seconds().count());
  return out;
}

// Deleters for unique_ptr, which calls them only on a non-null handle.
struct ZipCloser {
  void operator()(zipFile file) const { zipClose(file, nullptr); }
};
struct UnzCloser {
  void operator()(unzFile file) const { unzClose(file); }
};

Status<> write_entry(zipFile zip, const ZipEntry& entry, const tm_zip& time) {
  zip_fileinfo info{};
  info.tmz_date = time;
  info.external_fa = executable_file_attributes;
  // An entry of 4 GiB minus one byte or more needs zip64 records; smaller entries keep the plain
  // format.
  const int zip64 = entry.bytes.size() >= 0xffffffffull ? 1 : 0;
  if (zipOpenNewFileInZip4_64(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                              Z_DEFLATED, Z_BEST_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL,
                              Z_DEFAULT_STRATEGY, nullptr, 0, made_by_unix, 0, zip64) != ZIP_OK) {
    return Status<>::fail("cannot add " + entry.name + " to the archive");
  }
  // A 2.5 MiB entry goes in three writes: 1 MiB, 1 MiB, then 0.5 MiB.
  for (std::size_t at = 0; at < entry.bytes.size(); at += chunk) {
    const std::size_t size = std::min(chunk, entry.bytes.size() - at);
    if (zipWriteInFileInZip(zip, entry.bytes.data() + at, static_cast<unsigned>(size)) != ZIP_OK) {
      // Closes the half-written entry before the archive itself is closed by its owner.
      zipCloseFileInZip(zip);
      return Status<>::fail("cannot write " + entry.name + " into the archive");
    }
  }
  if (zipCloseFileInZip(zip) != ZIP_OK) {
    return Status<>::fail("cannot finish " + entry.name + " in the archive");
  }
  return Status<>::ok({});
}

Result<ZipEntry> read_current(unzFile unz) {
  using Out = Result<ZipEntry>;
  unz_file_info64 info{};
  if (unzGetCurrentFileInfo64(unz, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
    return Out::fail("cannot read an entry's header");
  }
  ZipEntry entry;
  // The first call only learned the name's length; the second fills a string sized to exactly that
  // length.
  entry.name.resize(info.size_filename);
  if (unzGetCurrentFileInfo64(unz, &info, entry.name.data(), static_cast<uLong>(entry.name.size()),
                              nullptr, 0, nullptr, 0) != UNZ_OK) {
    return Out::fail("cannot read an entry's name");
  }
  if (unzOpenCurrentFile(unz) != UNZ_OK) return Out::fail("cannot open " + entry.name);
  std::string buffer(chunk, '\0');
  for (;;) {
    const int got = unzReadCurrentFile(unz, buffer.data(), static_cast<unsigned>(buffer.size()));
    if (got < 0) {
      unzCloseCurrentFile(unz);
      return Out::fail("cannot unpack " + entry.name);
    }
    if (got == 0) break;
    entry.bytes.append(buffer.data(), static_cast<std::size_t>(got));
  }
  // Reports a CRC mismatch once the whole entry has been read.
  if (unzCloseCurrentFile(unz) != UNZ_OK) return Out::fail("checksum error in " + entry.name);
  // An entry whose header claims a size other than what was unpacked fails, even when its CRC
  // matched.
  if (entry.bytes.size() != info.uncompressed_size) {
    return Out::fail("size mismatch in " + entry.name);
  }
  return Out::ok(std::move(entry));
}

}  // namespace

Status<> write_zip(const std::string& path, const std::vector<ZipEntry>& entries, ZipTime time) {
  std::unique_ptr<void, ZipCloser> zip(create_zip_file(path));
  if (!zip) return Status<>::fail("cannot create " + path);
  const tm_zip stamp = zip_time(time);
  for (const ZipEntry& entry : entries) {
    if (auto written = write_entry(zip.get(), entry, stamp); !written) return written;
  }
  // release hands the handle over so it is closed once, here, and a failure to write the archive's
  // end is reported.
  if (zipClose(zip.release(), nullptr) != ZIP_OK) return Status<>::fail("cannot finish " + path);
  return Status<>::ok({});
}

Result<std::vector<ZipEntry>> read_zip(const std::string& path) {
  using Out = Result<std::vector<ZipEntry>>;
  std::unique_ptr<void, UnzCloser> unz(open_unzip_file(path));
  if (!unz) return Out::fail(path + " is not a zip archive minizip can open");
  std::vector<ZipEntry> entries;
  // An archive without entries ends the loop at once and yields an empty list.
  for (int at = unzGoToFirstFile(unz.get()); at != UNZ_END_OF_LIST_OF_FILE;
       at = unzGoToNextFile(unz.get())) {
    if (at != UNZ_OK) return Out::fail("cannot walk the entries of " + path);
    auto entry = read_current(unz.get());
    if (!entry) return Out::fail(entry.error());
    // Folder entries carry no file.
    if (!entry->name.empty() && entry->name.back() == '/') continue;
    entries.push_back(std::move(entry).value());
  }
  return Out::ok(std::move(entries));
}

}  // namespace zelto::release_tool
