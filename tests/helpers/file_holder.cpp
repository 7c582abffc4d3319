// Holds files open the way a virus scanner or a lingering process does
// (GENERIC_READ, sharing FILE_SHARE_READ only: another process may read the
// file but not rename, replace or delete it), for the Wine tests of updates.
// Windows only; paths are wide, arguments UTF-16.
//
//   file-holder scan HOLD_MS STOP LOG FOLDER...
//       Takes note of the files in the folders, then holds each file that
//       appears after (told apart by file identity, so a new file renamed
//       over an old name counts as new) for HOLD_MS, as soon as it can be
//       opened. Creates LOG once ready and appends "held NAME" and
//       "released NAME" lines.
//   file-holder run-and-hold HOLD_MS LOG PROGRAM
//       Starts PROGRAM, opens its file, and holds it until HOLD_MS after the
//       program has ended. LOG gets "ready" once the file is held, then
//       "ended T" and "released T" (GetTickCount64 milliseconds).
//   file-holder hold STOP LOG PATH
//       Holds PATH; LOG gets "ready" once it is held.
// Every mode ends, letting go of everything, once the file STOP exists
// (run-and-hold: once its program has ended), and after ten minutes at the
// latest.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr ULONGLONG give_up_ms = 600 * 1000;

std::string utf8(const std::wstring& wide) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size > 0 ? size : 1), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, out.data(), size, nullptr, nullptr);
  out.resize(static_cast<std::size_t>(size > 0 ? size - 1 : 0));
  return out;
}

void log_line(const std::wstring& log, const std::string& line) {
  const HANDLE file = CreateFileW(log.c_str(), FILE_APPEND_DATA,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  const std::string text = line + "\n";
  DWORD written = 0;
  WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(file);
}

bool exists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

HANDLE open_held(const std::wstring& path) {
  return CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The file's identity, asked without disturbing anyone; absent when it
// cannot be opened at all.
bool identity(const std::wstring& path, std::pair<std::uint64_t, DWORD>& id) {
  const HANDLE file = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info;
  const bool ok = GetFileInformationByHandle(file, &info) != 0;
  CloseHandle(file);
  if (!ok) return false;
  id = {(std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow, info.dwVolumeSerialNumber};
  return true;
}

std::vector<std::wstring> files_in(const std::wstring& folder) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW data;
  const HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(data.cFileName);
  } while (FindNextFileW(find, &data));
  FindClose(find);
  return names;
}

int scan(ULONGLONG hold_ms, const std::wstring& stop, const std::wstring& log,
         const std::vector<std::wstring>& folders) {
  std::map<std::pair<std::uint64_t, DWORD>, bool> seen;
  for (const auto& folder : folders) {
    for (const auto& name : files_in(folder)) {
      std::pair<std::uint64_t, DWORD> id;
      if (identity(folder + L"\\" + name, id)) seen[id] = true;
    }
  }
  struct Held {
    HANDLE handle;
    ULONGLONG until;
    std::string name;
  };
  std::vector<Held> held;
  log_line(log, "ready");
  const ULONGLONG start = GetTickCount64();
  while (!exists(stop) && GetTickCount64() - start < give_up_ms) {
    for (const auto& folder : folders) {
      for (const auto& name : files_in(folder)) {
        const std::wstring path = folder + L"\\" + name;
        std::pair<std::uint64_t, DWORD> id;
        if (!identity(path, id) || seen.count(id)) continue;
        // Still being written without sharing: tried again next round.
        const HANDLE handle = open_held(path);
        if (handle == INVALID_HANDLE_VALUE) continue;
        seen[id] = true;
        held.push_back({handle, GetTickCount64() + hold_ms, utf8(name)});
        log_line(log, "held " + utf8(name));
      }
    }
    for (auto it = held.begin(); it != held.end();) {
      if (GetTickCount64() < it->until) {
        ++it;
        continue;
      }
      CloseHandle(it->handle);
      log_line(log, "released " + it->name);
      it = held.erase(it);
    }
    Sleep(2);
  }
  for (const Held& h : held) CloseHandle(h.handle);
  return 0;
}

int run_and_hold(ULONGLONG hold_ms, const std::wstring& log, const std::wstring& program) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  std::wstring command = L"\"" + program + L"\"";
  if (!CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process)) {
    return 3;
  }
  CloseHandle(process.hThread);
  HANDLE file = INVALID_HANDLE_VALUE;
  const ULONGLONG start = GetTickCount64();
  while (file == INVALID_HANDLE_VALUE && GetTickCount64() - start < 60 * 1000) {
    file = open_held(program);
    if (file == INVALID_HANDLE_VALUE) Sleep(10);
  }
  if (file == INVALID_HANDLE_VALUE) return 4;
  log_line(log, "ready");
  WaitForSingleObject(process.hProcess, static_cast<DWORD>(give_up_ms));
  const ULONGLONG ended = GetTickCount64();
  log_line(log, "ended " + std::to_string(ended));
  // Counted on the same clock as the log, whose ticks are coarser than Sleep's.
  while (GetTickCount64() - ended < hold_ms) Sleep(10);
  log_line(log, "released " + std::to_string(GetTickCount64()));
  CloseHandle(file);
  CloseHandle(process.hProcess);
  return 0;
}

int hold(const std::wstring& stop, const std::wstring& log, const std::wstring& path) {
  const HANDLE file = open_held(path);
  if (file == INVALID_HANDLE_VALUE) return 4;
  log_line(log, "ready");
  const ULONGLONG start = GetTickCount64();
  while (!exists(stop) && GetTickCount64() - start < give_up_ms) Sleep(20);
  CloseHandle(file);
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const std::wstring mode = argc > 1 ? argv[1] : L"";
  if (mode == L"scan" && argc >= 6) {
    return scan(std::wcstoull(argv[2], nullptr, 10), argv[3], argv[4],
                std::vector<std::wstring>(argv + 5, argv + argc));
  }
  if (mode == L"run-and-hold" && argc == 5) {
    return run_and_hold(std::wcstoull(argv[2], nullptr, 10), argv[3], argv[4]);
  }
  if (mode == L"hold" && argc == 5) return hold(argv[2], argv[3], argv[4]);
  std::fputs("usage: file-holder scan|run-and-hold|hold ...\n", stderr);
  return 2;
}
