/*
 * Answers a window's DPI and sizes scaled to it. The DPI comes from the window itself first, then
 * from its monitor's effective DPI, then falls back to 96. Per-monitor functions are looked up at
 * run time, and window sizing falls back to the system-DPI adjustment when they are missing.
 */
#include "shell/win32_dpi.hpp"

#include <cmath>

namespace zelto::win32 {
namespace {

// Finds an export by name, loading the module from the system directory only when `load` is set
// and it is not already loaded; null when the module or export is missing.
template <typename Function>
Function system_function(const wchar_t* module_name, const char* name, bool load) {
  HMODULE module = GetModuleHandleW(module_name);
  if (!module && load) module = LoadLibraryExW(module_name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (!module) return nullptr;
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
using GetDpiForMonitorFn = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
using AdjustWindowRectExForDpiFn = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);

constexpr int effective_dpi = 0;  // MDT_EFFECTIVE_DPI

}  // namespace

unsigned dpi_for_window(HWND window) {
  // Looked up once per process, so a missing function costs one lookup only.
  static const auto for_window =
      system_function<GetDpiForWindowFn>(L"user32.dll", "GetDpiForWindow", false);
  if (for_window) {
    const UINT dpi = for_window(window);
    // A zero answer falls through to the monitor's DPI.
    if (dpi > 0) return dpi;
  }
  static const auto for_monitor =
      system_function<GetDpiForMonitorFn>(L"shcore.dll", "GetDpiForMonitor", true);
  if (for_monitor) {
    UINT x = 0, y = 0;
    HMONITOR monitor = MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST);
    // Only the horizontal DPI is used; a failed call or zero falls through to 96.
    if (SUCCEEDED(for_monitor(monitor, effective_dpi, &x, &y)) && x > 0) return x;
  }
  return default_dpi;
}

SIZE window_size_for_client(int client_width, int client_height, DWORD style, DWORD ex_style,
                            unsigned dpi) {
  static const auto adjust_for_dpi =
      system_function<AdjustWindowRectExForDpiFn>(L"user32.dll", "AdjustWindowRectExForDpi", false);
  RECT rect{0, 0, client_width, client_height};
  // Without the DPI-aware function, or when it fails, the frame is measured at the system DPI
  // rather than `dpi`.
  if (!adjust_for_dpi || !adjust_for_dpi(&rect, style, FALSE, ex_style, dpi))
    AdjustWindowRectEx(&rect, style, FALSE, ex_style);
  return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

int scale_to_dpi(float logical, unsigned dpi) {
  // Rounds to the nearest pixel, halves away from zero: 16 at 144 DPI gives 24; 10 at 120 DPI
  // gives 12.5, so 13.
  return static_cast<int>(std::lround(logical * static_cast<float>(dpi) / default_dpi));
}

}  // namespace zelto::win32
