/*
 * Decides whether a face of a font file or collection can be handed to the rasteriser without its
 * reads leaving the data. checked_face_offset finds the face's start and reads its table
 * directory, requiring every listed table to lie inside the file. It then demands the cmap, head,
 * hhea, hmtx and maxp tables at minimum sizes and checks the character map and horizontal metrics.
 * A face with glyf outlines must have a loca index that fits; otherwise a CFF table of at least 4
 * bytes is required. All reads go through Bytes, which yields zero instead of reading out of
 * range.
 */
#include "ui/font_file_check.hpp"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace zelto {

namespace {

// A font file as bytes, read big-endian with every access inside the file.
class Bytes {
 public:
  explicit Bytes(std::string_view data) : data_(data) {}

  std::size_t size() const { return data_.size(); }
  bool fits(std::uint64_t offset, std::uint64_t length) const {
    // The length is compared against the room left after the offset, so the sum is never formed
    // and cannot overflow. For example, with size 10, offset 8 and length 4, the check is 4 <= 2,
    // which fails.
    return offset <= data_.size() && length <= data_.size() - offset;
  }
  std::uint32_t u16(std::uint64_t at) const {
    // A field that runs past the end reads as 0 rather than beyond the data.
    return fits(at, 2) ? (byte(at) << 8) | byte(at + 1) : 0;
  }
  std::uint32_t u32(std::uint64_t at) const {
    return fits(at, 4)
               ? (byte(at) << 24) | (byte(at + 1) << 16) | (byte(at + 2) << 8) | byte(at + 3)
               : 0;
  }
  bool tag_is(std::uint64_t at, const char (&tag)[5]) const {
    // The tag's four characters are compared without its terminating NUL.
    return fits(at, 4) && data_.compare(at, 4, tag, 4) == 0;
  }

 private:
  std::uint32_t byte(std::uint64_t at) const {
    // The byte is widened through unsigned char so that bytes of 0x80 and above do not sign-extend
    // before shifting.
    return static_cast<unsigned char>(data_[static_cast<std::size_t>(at)]);
  }
  std::string_view data_;
};

struct Table {
  std::uint32_t offset = 0;
  std::uint32_t length = 0;
};

// Where the face starts: 0 for a single font, the collection's entry for a
// collection. Absent when the file is neither or has no such face.
std::optional<std::uint32_t> face_start(const Bytes& file, int face) {
  if (face < 0) return std::nullopt;
  if (file.tag_is(0, "ttcf")) {
    const std::uint32_t version = file.u32(4);
    // Only collection headers of versions 1 and 2 are accepted.
    if (version != 0x00010000 && version != 0x00020000) return std::nullopt;
    // The face count sits at byte 8, and the face index must be below it.
    if (static_cast<std::uint32_t>(face) >= file.u32(8)) return std::nullopt;
    // The per-face offsets are 4 bytes each, starting at byte 12; face 2, for example, reads its
    // offset at byte 20.
    const std::uint64_t entry = 12 + 4 * static_cast<std::uint64_t>(face);
    if (!file.fits(entry, 4)) return std::nullopt;
    // This start is validated only later, by table_directory.
    return file.u32(entry);
  }
  return face == 0 ? std::optional<std::uint32_t>(0) : std::nullopt;
}

bool is_sfnt(const Bytes& file, std::uint32_t start) {
  return file.u32(start) == 0x00010000 || file.tag_is(start, "true") ||
         file.tag_is(start, "OTTO") || file.tag_is(start, "typ1") ||
         (file.fits(start, 4) && file.u32(start) == 0x31000000);
}

// The face's table directory, or absent when it or any table it lists runs
// past the end of the file.
std::optional<std::vector<std::pair<std::string_view, Table>>> table_directory(
    std::string_view data, const Bytes& file, std::uint32_t start) {
  // The 12-byte header holds the version and, at +4, the table count.
  if (!file.fits(start, 12) || !is_sfnt(file, start)) return std::nullopt;
  const std::uint32_t count = file.u16(start + 4);
  // Each directory record is 16 bytes, so three tables need 48 bytes after start + 12.
  if (!file.fits(start + 12, 16ull * count)) return std::nullopt;
  std::vector<std::pair<std::string_view, Table>> tables;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint64_t record = start + 12 + 16ull * i;
    // A record's offset is at +8 and its length at +12; offsets count from the file's start, not
    // the face's.
    const Table table{file.u32(record + 8), file.u32(record + 12)};
    if (!file.fits(table.offset, table.length)) return std::nullopt;
    // The name views into `data`, so the directory is valid only while `data` is.
    tables.emplace_back(data.substr(static_cast<std::size_t>(record), 4), table);
  }
  return tables;
}

std::optional<Table> find(const std::vector<std::pair<std::string_view, Table>>& tables,
                          std::string_view tag) {
  for (const auto& [name, table] : tables) {
    // With duplicate tags, the first record wins.
    if (name == tag) return table;
  }
  return std::nullopt;
}

// The character map the rasteriser will use (the last Unicode one it
// understands) must be of a format it reads, and lie inside its table.
bool character_map_fits(const Bytes& file, Table cmap) {
  if (cmap.length < 4) return false;
  const std::uint32_t records = file.u16(cmap.offset + 2);
  // The records after the 4-byte header must fit in the table; two records, for example, need 20
  // bytes.
  if (4ull + 8ull * records > cmap.length) return false;
  std::optional<std::uint32_t> chosen;
  for (std::uint32_t i = 0; i < records; ++i) {
    const std::uint64_t record = cmap.offset + 4ull + 8ull * i;
    const std::uint32_t platform = file.u16(record);
    const std::uint32_t encoding = file.u16(record + 2);
    // Later matches overwrite earlier ones, so the last qualifying record is chosen.
    if (platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10)))
      chosen = file.u32(record + 4);
  }
  // The subtable offset is relative to the cmap table, which must contain it.
  if (!chosen || *chosen > cmap.length) return false;
  const std::uint64_t at = cmap.offset + static_cast<std::uint64_t>(*chosen);
  // Every subtable length below is measured against this room, so a subtable cannot spill past the
  // cmap table.
  const std::uint64_t room = cmap.length - *chosen;
  auto within = [&](std::uint64_t length) { return length <= room; };
  if (!within(4)) return false;
  switch (file.u16(at)) {
    case 0:
      // A 6-byte header followed by 256 one-byte glyph indices.
      return within(6 + 256);
    case 6:
      // The entry count is at +8, with 2 bytes per entry after a 10-byte header.
      return within(10) && within(10 + 2ull * file.u16(at + 8));
    case 4: {
      if (!within(14)) return false;
      // The segment count is stored doubled.
      const std::uint32_t segments = file.u16(at + 6) / 2;
      // The binary search steps by these; they must stay among the segments.
      if (segments == 0 || file.u16(at + 8) / 2 > segments || file.u16(at + 12) / 2 > segments ||
          file.u16(at + 10) > 16)
        return false;
      // This covers the header, the padding and four 2-byte arrays per segment; 10 segments, for
      // example, need 96 bytes.
      return within(16 + 8ull * segments);
    }
    case 12:
    case 13:
      // The group count is at +12, and each group takes 12 bytes.
      return within(16) && within(16 + 12ull * file.u32(at + 12));
    default:
      return false;  // format 2 and the rest stop the rasteriser
  }
}

// Glyph outlines of a TrueType-flavoured face: every glyph named by the index
// lies inside the glyph table.
bool glyph_index_fits(const Bytes& file, Table head, Table maxp, Table loca, Table glyf) {
  // The glyph count is at maxp +4 and the location format at head +50; checked_face_offset has
  // ensured both tables are long enough.
  const std::uint32_t glyphs = file.u16(maxp.offset + 4);
  const bool long_offsets = file.u16(head.offset + 50) != 0;
  const std::uint64_t entry = long_offsets ? 4 : 2;
  // The index holds glyphs + 1 entries; 100 glyphs with short offsets need 202 bytes.
  if ((glyphs + 1ull) * entry > loca.length) return false;
  std::uint64_t previous = 0;
  for (std::uint32_t g = 0; g <= glyphs; ++g) {
    const std::uint64_t at = loca.offset + g * entry;
    // Short offsets are stored halved.
    const std::uint64_t offset = long_offsets ? file.u32(at) : 2ull * file.u16(at);
    // Offsets must not decrease, so no glyph has a negative length, and none may end past the
    // glyph table.
    if (offset < previous || offset > glyf.length) return false;
    previous = offset;
  }
  return true;
}

bool horizontal_metrics_fit(const Bytes& file, Table hhea, Table hmtx, Table maxp) {
  // hhea +34 holds the number of long metrics; the caller has ensured hhea is at least 36 bytes.
  const std::uint64_t long_metrics = file.u16(hhea.offset + 34);
  const std::uint64_t glyphs = file.u16(maxp.offset + 4);
  if (long_metrics == 0) return false;
  // Glyphs past the long metrics have only a 2-byte entry; 100 glyphs with 60 long metrics need
  // 240 + 80 = 320 bytes.
  const std::uint64_t short_metrics = glyphs > long_metrics ? glyphs - long_metrics : 0;
  return 4 * long_metrics + 2 * short_metrics <= hmtx.length;
}

}  // namespace

std::optional<std::uint32_t> checked_face_offset(std::string_view data, int face) {
  const Bytes file(data);
  const auto start = face_start(file, face);
  if (!start) return std::nullopt;
  const auto tables = table_directory(data, file, *start);
  if (!tables) return std::nullopt;
  const auto cmap = find(*tables, "cmap");
  const auto head = find(*tables, "head");
  const auto hhea = find(*tables, "hhea");
  const auto hmtx = find(*tables, "hmtx");
  const auto maxp = find(*tables, "maxp");
  if (!cmap || !head || !hhea || !hmtx || !maxp) return std::nullopt;
  // These minimum lengths cover every fixed field the checks read from these tables.
  if (head->length < 54 || hhea->length < 36 || maxp->length < 6) return std::nullopt;
  if (!character_map_fits(file, *cmap) || !horizontal_metrics_fit(file, *hhea, *hmtx, *maxp))
    return std::nullopt;
  const auto loca = find(*tables, "loca");
  const auto glyf = find(*tables, "glyf");
  // A face with glyf outlines needs the loca index; any other face must bring a CFF table.
  if (glyf) {
    if (!loca || !glyph_index_fits(file, *head, *maxp, *loca, *glyf)) return std::nullopt;
  } else {
    const auto cff = find(*tables, "CFF ");
    if (!cff || cff->length < 4) return std::nullopt;
  }
  return start;
}

}  // namespace zelto
