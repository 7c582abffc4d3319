#pragma once

#include <d3d11.h>
#include <windows.h>

#include <memory>
#include <optional>

#include "common/result.hpp"
#include "shell/window_shell.hpp"

namespace zelto::win32 {

// The Direct3D 11 device and swap chain of one window. Direct3D is loaded
// here, when the window exists, and never linked: a start that ends without
// a window must not load any graphics library.
class D3D11Renderer {
 public:
  // Tries a hardware device first, then the WARP software rasteriser.
  static Result<std::unique_ptr<D3D11Renderer>> create(HWND window);
  ~D3D11Renderer();
  D3D11Renderer(const D3D11Renderer&) = delete;
  D3D11Renderer& operator=(const D3D11Renderer&) = delete;

  ID3D11Device* device() const { return device_; }
  ID3D11DeviceContext* context() const { return context_; }

  // Matches the back buffers to a new client size in pixels; the result of
  // ResizeBuffers (see device_loss.hpp).
  HRESULT resize(UINT width, UINT height);
  // Binds the back buffer and fills it with the colour.
  void begin_frame(const float rgba[4]);
  // Shows the frame, waiting for the display's vertical blank; the result of
  // Present.
  HRESULT present();

  // Straight-alpha RGBA pixels as a shader resource view (Dear ImGui's
  // texture handle for this backend), without mipmaps.
  std::optional<void*> create_texture(const RgbaImage& image);
  void destroy_texture(void* texture);

  // The back buffer as opaque RGBA pixels, top row first; call before present.
  RgbaImage read_back_buffer();

 private:
  D3D11Renderer() = default;
  void keep_windowed(HWND window);
  void create_render_target();

  ID3D11Device* device_ = nullptr;
  ID3D11DeviceContext* context_ = nullptr;
  IDXGISwapChain* swap_chain_ = nullptr;
  ID3D11RenderTargetView* render_target_ = nullptr;
};

}  // namespace zelto::win32
