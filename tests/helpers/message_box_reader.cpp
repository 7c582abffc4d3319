// Reads a system message box the way a user sees it, for the Wine tests:
// waits (at most the seconds given) for a message box whose title is the
// first argument, prints its text as UTF-8 on standard output, presses its
// OK button and ends with 0; ends with 1 when no such box appeared.
#include <windows.h>

#include <string>

namespace {

std::string utf8(const std::wstring& wide) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), size,
                      nullptr, nullptr);
  return out;
}

BOOL CALLBACK collect_text(HWND child, LPARAM found) {
  wchar_t class_name[64] = {};
  GetClassNameW(child, class_name, 64);
  if (lstrcmpiW(class_name, L"Static") != 0) return TRUE;
  wchar_t text[4096] = {};
  if (GetWindowTextW(child, text, 4096) > 0) *reinterpret_cast<std::wstring*>(found) += text;
  return TRUE;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) return 2;
  const DWORD give_up = GetTickCount() + static_cast<DWORD>(_wtoi(argv[2])) * 1000;
  HWND box = nullptr;
  // The dialog class of message boxes.
  while ((box = FindWindowW(L"#32770", argv[1])) == nullptr || !IsWindowVisible(box)) {
    if (static_cast<LONG>(GetTickCount() - give_up) > 0) return 1;
    Sleep(50);
  }
  std::wstring text;
  EnumChildWindows(box, collect_text, reinterpret_cast<LPARAM>(&text));
  const std::string bytes = utf8(text);
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), bytes.data(), static_cast<DWORD>(bytes.size()),
            &written, nullptr);
  PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(box, IDOK)));
  return 0;
}
