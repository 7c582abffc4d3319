// Stand-in for Windows PowerShell, for the tests of the Windows build under
// Wine. It accepts exactly the launcher's unpack command
//
//     powershell -NoProfile -Command "Expand-Archive -LiteralPath '<zip>' -DestinationPath '<dir>'
//     -Force"
//
// and reads it as PowerShell does:
// - each path is a single-quoted literal, where any of ' and U+2018..U+201B
//   is a quote and two quotes in a row stand for one;
// - -LiteralPath is taken as it stands;
// - -DestinationPath is a wildcard pattern: a backtick makes the next
//   character literal, and an unescaped [ ] * or ? makes the pattern name no
//   existing folder, so the command fails as Expand-Archive then does.
// It unpacks stored and deflated entries with zlib, overwriting what is
// there, and refuses an entry that would land outside the destination. A
// failed unpacking ends with exit code 1 and a message on stderr; a command
// line other than the expected one ends with exit code 2.

#include <windows.h>
#include <zlib.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "standin_io.hpp"

namespace {

using standin::os_message;
using standin::utf8;

std::wstring wide(UINT code_page, std::string_view text) {
  if (text.empty()) return {};
  const int size =
      ::MultiByteToWideChar(code_page, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(size), L'\0');
  ::MultiByteToWideChar(code_page, 0, text.data(), static_cast<int>(text.size()), out.data(), size);
  return out;
}

// A path as a message shows it: in single quotes.
std::string quoted(std::wstring_view path) {
  std::string out(1, '\'');
  out += utf8(path);
  out += '\'';
  return out;
}

void write_error(std::string_view text) {
  standin::write(STD_ERROR_HANDLE, text);
}

int usage(std::string_view detail) {
  write_error("powershell stand-in: not the launcher's Expand-Archive command: " +
              std::string(detail) + "\r\n");
  return 2;
}

// A failure of the command itself, reported the way PowerShell reports a
// failed cmdlet; powershell -Command then ends with exit code 1.
struct Failure {
  std::string message;
};

int fail(const Failure& failure) {
  write_error("Expand-Archive : " + failure.message + "\r\n");
  return 1;
}

// ---- The script ---------------------------------------------------------

bool is_single_quote(wchar_t c) {
  return c == L'\'' || (c >= 0x2018 && c <= 0x201B);
}

struct Script {
  std::wstring literal_path;
  std::wstring destination_pattern;
};

class ScriptReader {
 public:
  explicit ScriptReader(std::wstring_view script) : script_(script) {}

  bool expect(std::wstring_view word) {
    if (script_.substr(pos_, word.size()) != word) return false;
    pos_ += word.size();
    return true;
  }

  // A single-quoted literal; two quotes in a row stand for the second of them.
  std::optional<std::wstring> literal() {
    if (pos_ >= script_.size() || !is_single_quote(script_[pos_])) return std::nullopt;
    ++pos_;
    std::wstring value;
    while (pos_ < script_.size()) {
      const wchar_t c = script_[pos_++];
      if (is_single_quote(c)) {
        if (pos_ < script_.size() && is_single_quote(script_[pos_])) {
          value.push_back(script_[pos_++]);
          continue;
        }
        return value;
      }
      value.push_back(c);
    }
    return std::nullopt;  // no closing quote
  }

  bool at_end() const { return pos_ == script_.size(); }
  std::size_t position() const { return pos_; }

 private:
  std::wstring_view script_;
  std::size_t pos_ = 0;
};

std::optional<Script> read_script(std::wstring_view text, std::string& error) {
  ScriptReader reader(text);
  Script script;
  auto where = [&](const char* what) {
    error = std::string(what) + " at character " + std::to_string(reader.position());
    return std::nullopt;
  };
  if (!reader.expect(L"Expand-Archive -LiteralPath ")) return where("expected Expand-Archive");
  auto archive = reader.literal();
  if (!archive) return where("expected a single-quoted -LiteralPath");
  if (!reader.expect(L" -DestinationPath ")) return where("expected -DestinationPath");
  auto destination = reader.literal();
  if (!destination) return where("expected a single-quoted -DestinationPath");
  if (!reader.expect(L" -Force")) return where("expected -Force");
  if (!reader.at_end()) return where("unexpected text after -Force");
  script.literal_path = std::move(*archive);
  script.destination_pattern = std::move(*destination);
  return script;
}

// -DestinationPath is a wildcard pattern. Only a pattern free of unescaped
// wildcard characters names one folder, the text with its escapes removed;
// one with them matches no folder of the launcher's (the real folder name
// holds the brackets themselves), so Expand-Archive stops.
std::optional<std::wstring> destination_folder(std::wstring_view pattern) {
  std::wstring folder;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const wchar_t c = pattern[i];
    if (c == L'`') {
      if (++i == pattern.size()) return std::nullopt;
      folder.push_back(pattern[i]);
    } else if (c == L'[' || c == L']' || c == L'*' || c == L'?') {
      return std::nullopt;
    } else {
      folder.push_back(c);
    }
  }
  return folder;
}

// ---- Files --------------------------------------------------------------

std::optional<Failure> read_file(const std::wstring& path, std::string& bytes) {
  const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return Failure{"The path " + quoted(path) +
                   " either does not exist or is not a valid file system path."};
  }
  LARGE_INTEGER size{};
  std::optional<Failure> failure;
  if (!::GetFileSizeEx(file, &size) || size.QuadPart > 0x7fffffff) {
    failure = Failure{"cannot read " + quoted(path)};
  } else {
    bytes.resize(static_cast<std::size_t>(size.QuadPart));
    DWORD read = 0;
    if (!bytes.empty() &&
        (!::ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) ||
         read != bytes.size())) {
      failure = Failure{"cannot read " + quoted(path) + ": " + os_message(::GetLastError())};
    }
  }
  ::CloseHandle(file);
  return failure;
}

// Creates `path` and its missing parents.
std::optional<Failure> create_folders(const std::wstring& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return std::nullopt;
    return Failure{quoted(path) + " is a file, not a folder"};
  }
  const std::size_t cut = path.find_last_of(L"\\/");
  if (cut != std::wstring::npos && cut > 0 && path[cut - 1] != L':') {
    if (auto failure = create_folders(path.substr(0, cut))) return failure;
  }
  if (!::CreateDirectoryW(path.c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS) {
    return Failure{"cannot create " + quoted(path) + ": " + os_message(::GetLastError())};
  }
  return std::nullopt;
}

std::optional<Failure> write_file(const std::wstring& path, std::string_view bytes) {
  const HANDLE file =
      ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return Failure{"cannot write " + quoted(path) + ": " + os_message(::GetLastError())};
  }
  DWORD written = 0;
  const bool ok =
      ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
      written == bytes.size();
  const DWORD error = ::GetLastError();
  ::CloseHandle(file);
  if (!ok) return Failure{"cannot write " + quoted(path) + ": " + os_message(error)};
  return std::nullopt;
}

// ---- The archive ----------------------------------------------------------

std::uint32_t u16(std::string_view b, std::size_t at) {
  return static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8;
}
std::uint32_t u32(std::string_view b, std::size_t at) {
  return u16(b, at) | u16(b, at + 2) << 16;
}

struct Entry {
  std::wstring name;
  std::uint32_t flags = 0;
  std::uint32_t method = 0;
  std::uint32_t crc = 0;
  std::uint32_t compressed_size = 0;
  std::uint32_t size = 0;
  std::uint32_t local_header = 0;
  std::uint32_t external_attributes = 0;  // the low byte holds the DOS attributes
};

constexpr std::uint32_t kEndOfDirectory = 0x06054b50;
constexpr std::uint32_t kDirectoryEntry = 0x02014b50;
constexpr std::uint32_t kLocalHeader = 0x04034b50;

std::optional<Failure> read_directory(std::string_view zip, std::vector<Entry>& entries) {
  const Failure corrupt{"The archive file is not a valid zip archive."};
  if (zip.size() < 22) return corrupt;
  // The end record sits in the last 22 bytes plus at most a 64 KiB comment.
  std::size_t end = zip.size() - 22;
  const std::size_t lowest = zip.size() > 22 + 0xffff ? zip.size() - 22 - 0xffff : 0;
  while (u32(zip, end) != kEndOfDirectory) {
    if (end == lowest) return corrupt;
    --end;
  }
  const std::uint32_t count = u16(zip, end + 10);
  const std::uint32_t directory_size = u32(zip, end + 12);
  std::size_t at = u32(zip, end + 16);
  if (count == 0xffff || at == 0xffffffff) return Failure{"zip64 archives are not supported"};
  if (at + directory_size > end) return corrupt;

  for (std::uint32_t i = 0; i < count; ++i) {
    if (at + 46 > end || u32(zip, at) != kDirectoryEntry) return corrupt;
    Entry entry;
    entry.flags = u16(zip, at + 8);
    entry.method = u16(zip, at + 10);
    entry.crc = u32(zip, at + 16);
    entry.compressed_size = u32(zip, at + 20);
    entry.size = u32(zip, at + 24);
    const std::size_t name_size = u16(zip, at + 28);
    const std::size_t extra_size = u16(zip, at + 30);
    const std::size_t comment_size = u16(zip, at + 32);
    entry.external_attributes = u32(zip, at + 38);
    entry.local_header = u32(zip, at + 42);
    if (at + 46 + name_size > end) return corrupt;
    // Bit 11: the name is UTF-8; otherwise it is in the OEM code page 437.
    entry.name = wide(entry.flags & 0x800 ? CP_UTF8 : 437, zip.substr(at + 46, name_size));
    entries.push_back(std::move(entry));
    at += 46 + name_size + extra_size + comment_size;
  }
  return std::nullopt;
}

// The entry's path inside the destination, as folder components, or a
// failure for a name that would reach outside it.
std::optional<Failure> entry_components(const std::wstring& name,
                                        std::vector<std::wstring>& parts) {
  const Failure outside{"The archive entry " + quoted(name) +
                        " would be extracted outside the destination folder."};
  if (name.empty() || name[0] == L'/' || name[0] == L'\\') return outside;
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t stop = name.find_first_of(L"/\\", start);
    if (stop == std::wstring::npos) stop = name.size();
    const std::wstring part = name.substr(start, stop - start);
    start = stop + 1;
    if (part.empty() || part == L".") continue;
    if (part.find(L':') != std::wstring::npos) return outside;  // a drive or a stream
    if (part == L"..") {
      if (parts.empty()) return outside;
      parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  return std::nullopt;
}

std::optional<Failure> entry_data(std::string_view zip, const Entry& entry, std::string& data) {
  const Failure corrupt{"The archive entry " + quoted(entry.name) + " is corrupt."};
  const std::size_t at = entry.local_header;
  if (at + 30 > zip.size() || u32(zip, at) != kLocalHeader) return corrupt;
  const std::size_t begin = at + 30 + u16(zip, at + 26) + u16(zip, at + 28);
  if (begin + entry.compressed_size > zip.size()) return corrupt;
  const std::string_view packed = zip.substr(begin, entry.compressed_size);
  if (entry.flags & 1) return Failure{"encrypted entries are not supported"};

  if (entry.method == 0) {
    data.assign(packed);
  } else if (entry.method == 8) {
    data.assign(entry.size, '\0');
    z_stream stream{};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return corrupt;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    stream.avail_in = static_cast<uInt>(packed.size());
    stream.next_out = reinterpret_cast<Bytef*>(data.data());
    stream.avail_out = static_cast<uInt>(data.size());
    const int status = inflate(&stream, Z_FINISH);
    const bool whole = status == Z_STREAM_END && stream.total_out == entry.size;
    inflateEnd(&stream);
    if (!whole) return corrupt;
  } else {
    return Failure{"compression method " + std::to_string(entry.method) + " is not supported"};
  }
  const auto crc =
      crc32(0L, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size()));
  if (data.size() != entry.size || crc != entry.crc) return corrupt;
  return std::nullopt;
}

std::optional<Failure> expand_archive(const std::wstring& archive, const std::wstring& folder) {
  std::string zip;
  if (auto failure = read_file(archive, zip)) return failure;
  std::vector<Entry> entries;
  if (auto failure = read_directory(zip, entries)) return failure;
  // Every entry is checked before anything is written.
  std::vector<std::vector<std::wstring>> targets;
  for (const Entry& entry : entries) {
    targets.emplace_back();
    if (auto failure = entry_components(entry.name, targets.back())) return failure;
  }
  if (auto failure = create_folders(folder)) return failure;

  for (std::size_t i = 0; i < entries.size(); ++i) {
    const Entry& entry = entries[i];
    const auto& parts = targets[i];
    std::wstring parent = folder;
    for (std::size_t p = 0; p + 1 < parts.size(); ++p) parent += L"\\" + parts[p];
    const bool is_folder = entry.name.back() == L'/' || entry.name.back() == L'\\';
    if (parts.empty()) {
      if (is_folder) continue;
      return Failure{"The archive entry " + quoted(entry.name) + " has no file name."};
    }
    const std::wstring target = parent + L"\\" + parts.back();
    if (is_folder) {
      if (auto failure = create_folders(target)) return failure;
      continue;
    }
    std::string data;
    if (auto failure = entry_data(zip, entry, data)) return failure;
    if (auto failure = create_folders(parent)) return failure;
    if (auto failure = write_file(target, data)) return failure;
    // A file stored read-only unpacks read-only, as archivers that keep the
    // DOS attributes unpack it.
    if ((entry.external_attributes & FILE_ATTRIBUTE_READONLY) &&
        !::SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_READONLY)) {
      return Failure{"cannot make " + quoted(target) +
                     " read-only: " + os_message(::GetLastError())};
    }
  }
  return std::nullopt;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 4) return usage("wrong number of arguments");
  if (std::wstring_view(argv[1]) != L"-NoProfile") return usage(utf8(argv[1]));
  if (std::wstring_view(argv[2]) != L"-Command") return usage(utf8(argv[2]));
  std::string error;
  const auto script = read_script(argv[3], error);
  if (!script) return usage(error + ": " + utf8(argv[3]));

  const auto folder = destination_folder(script->destination_pattern);
  if (!folder) {
    return fail(Failure{"The path " + quoted(script->destination_pattern) +
                        " either does not exist or is not a valid file system path."});
  }
  if (auto failure = expand_archive(script->literal_path, *folder)) return fail(*failure);
  return 0;
}
