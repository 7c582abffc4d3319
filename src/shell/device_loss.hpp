#pragma once

#include <windows.h>

namespace zelto::win32 {

// Whether a result of Present or ResizeBuffers means that the graphics
// device is gone (a driver updated or reset, a GPU removed): nothing made on
// it can be drawn again, so the renderer and the toolkit's drawing resources
// must be made anew. Every other result leaves the device as it is; a
// window that is hidden or minimised, for one, reports success.
inline bool device_lost(HRESULT result) {
  return result == DXGI_ERROR_DEVICE_REMOVED || result == DXGI_ERROR_DEVICE_RESET;
}

}  // namespace zelto::win32
