// A file that a web page could drop beside the launcher under the name of a
// tool (curl.exe, certutil.exe, taskkill.exe, powershell.exe). Should it ever
// run, it leaves "<its own file name>.ran" beside itself and ends with 0, so
// the tests that plant it can tell.
#include <windows.h>

#include <string>

int main() {
  wchar_t own[32768];
  const DWORD n = GetModuleFileNameW(nullptr, own, 32768);
  if (n == 0 || n >= 32768) return 1;
  const std::wstring marker = std::wstring(own, n) + L".ran";
  HANDLE file = CreateFileW(marker.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  return 0;
}
