#pragma once

#include <windows.h>

namespace zelto::win32 {

// The DPI that 100 % scaling stands for.
constexpr unsigned default_dpi = 96;

// The DPI of the monitor the window is on. The per-monitor functions exist
// only on newer Windows versions, so they are looked up at run time; without
// them the answer is the default DPI.
unsigned dpi_for_window(HWND window);

// The outer window size that gives a client area of the given size in
// physical pixels at the given DPI.
SIZE window_size_for_client(int client_width, int client_height, DWORD style, DWORD ex_style,
                            unsigned dpi);

// A size in logical pixels at the given DPI, in physical pixels.
int scale_to_dpi(float logical, unsigned dpi);

}  // namespace zelto::win32
