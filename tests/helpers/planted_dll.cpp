// A DLL that a web page could drop beside the launcher under the name of one
// the launcher uses (dwmapi.dll, d3d11.dll, d3dcompiler_47.dll). Should it
// ever be loaded, its DllMain leaves "<its own file name>.loaded" beside it.
// It exports the dwmapi functions the window's toolkit names, so that an
// executable importing them would load it rather than fail to start.
#include <windows.h>

#include <string>

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
  if (reason != DLL_PROCESS_ATTACH) return TRUE;
  wchar_t own[32768];
  const DWORD n = GetModuleFileNameW(module, own, 32768);
  if (n == 0 || n >= 32768) return TRUE;
  const std::wstring marker = std::wstring(own, n) + L".loaded";
  HANDLE file = CreateFileW(marker.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  return TRUE;
}

extern "C" __declspec(dllexport) HRESULT WINAPI DwmIsCompositionEnabled(BOOL*) {
  return E_NOTIMPL;
}
extern "C" __declspec(dllexport) HRESULT WINAPI DwmGetColorizationColor(DWORD*, BOOL*) {
  return E_NOTIMPL;
}
extern "C" __declspec(dllexport) HRESULT WINAPI DwmEnableBlurBehindWindow(HWND, const void*) {
  return E_NOTIMPL;
}
