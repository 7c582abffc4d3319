// Dear ImGui's Win32 backend calls three functions of dwmapi.dll (for a
// transparent window, which this window never asks for). Imported, they
// would have Windows load dwmapi.dll before main, by the ordinary search
// that starts in the launcher's own folder: dwmapi.dll is no library the
// system always takes from its own folder, so a copy dropped beside the
// launcher would run. These definitions take the imports' place and load
// the library from the system folder the first time one is called.
#include <dwmapi.h>
#include <windows.h>

namespace {

template <typename Function>
Function dwm_function(const char* name) {
  static const HMODULE dwm = LoadLibraryExW(L"dwmapi.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (!dwm) return nullptr;
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(dwm, name)));
}

constexpr HRESULT missing = HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND);

}  // namespace

extern "C" HRESULT WINAPI DwmIsCompositionEnabled(WINBOOL* enabled) {
  using Fn = HRESULT(WINAPI*)(WINBOOL*);
  static const Fn call = dwm_function<Fn>("DwmIsCompositionEnabled");
  return call ? call(enabled) : missing;
}

extern "C" HRESULT WINAPI DwmGetColorizationColor(DWORD* colour, WINBOOL* opaque_blend) {
  using Fn = HRESULT(WINAPI*)(DWORD*, WINBOOL*);
  static const Fn call = dwm_function<Fn>("DwmGetColorizationColor");
  return call ? call(colour, opaque_blend) : missing;
}

extern "C" HRESULT WINAPI DwmEnableBlurBehindWindow(HWND window, const DWM_BLURBEHIND* blur) {
  using Fn = HRESULT(WINAPI*)(HWND, const DWM_BLURBEHIND*);
  static const Fn call = dwm_function<Fn>("DwmEnableBlurBehindWindow");
  return call ? call(window, blur) : missing;
}
