/*
 * Owns one window's Direct3D 11 device, context, swap chain and render target view as raw COM
 * pointers, which the destructor releases. create loads d3d11.dll at run time, tries a hardware
 * device and then WARP, turns off DXGI's Alt+Enter handling and builds the view, or returns an
 * error text. A frame runs begin_frame, drawing, optionally read_back_buffer, then present; resize
 * rebuilds the view around ResizeBuffers. Textures are handed out as view pointers that go back
 * through destroy_texture.
 */
#include "shell/d3d11_renderer.hpp"

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/os_error.hpp"

namespace zelto::win32 {
namespace {

// Drops one reference and nulls the pointer, so a second call, or a call on an object never
// created, does nothing.
template <typename T>
void release(T*& object) {
  if (object) object->Release();
  object = nullptr;
}

// Joins the system message for the code, or "unknown error" when there is none, with its
// eight-digit hex form; E_FAIL gives "... (HRESULT 0x80004005)".
std::string hresult_text(HRESULT hr) {
  char code[16];
  std::snprintf(code, sizeof(code), "0x%08lX", static_cast<unsigned long>(hr));
  auto message = platform::os_error_from_code(static_cast<std::uint32_t>(hr)).message;
  return (message.empty() ? std::string("unknown error") : message) + " (HRESULT " + code + ")";
}

}  // namespace

Result<std::unique_ptr<D3D11Renderer>> D3D11Renderer::create(HWND window) {
  using Failure = Result<std::unique_ptr<D3D11Renderer>>;
  // Kept loaded for the life of the process: the driver may keep threads.
  HMODULE d3d11 = LoadLibraryExW(L"d3d11.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (!d3d11) return Failure::fail("cannot load d3d11.dll: " + platform::last_os_error().text());
  const auto create_device = reinterpret_cast<PFN_D3D11_CREATE_DEVICE_AND_SWAP_CHAIN>(
      reinterpret_cast<void*>(GetProcAddress(d3d11, "D3D11CreateDeviceAndSwapChain")));
  if (!create_device)
    return Failure::fail("d3d11.dll has no D3D11CreateDeviceAndSwapChain: " +
                         platform::last_os_error().text());

  DXGI_SWAP_CHAIN_DESC desc{};
  desc.BufferCount = 2;
  desc.BufferDesc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
  desc.BufferDesc.RefreshRate.Numerator = 60;
  desc.BufferDesc.RefreshRate.Denominator = 1;
  // No mode switches: the window never goes fullscreen.
  desc.Flags = 0;
  desc.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
  desc.OutputWindow = window;
  desc.SampleDesc.Count = 1;
  desc.Windowed = TRUE;
  // With the discard effect the back buffer is undefined after Present, so every frame must be
  // drawn in full, starting with begin_frame's clear.
  desc.SwapEffect = DXGI_SWAP_EFFECT_DISCARD;
  const D3D_FEATURE_LEVEL levels[] = {D3D_FEATURE_LEVEL_11_0, D3D_FEATURE_LEVEL_10_0};

  std::unique_ptr<D3D11Renderer> renderer(new D3D11Renderer());
  D3D_FEATURE_LEVEL level{};
  HRESULT hr = E_FAIL;
  // hr keeps the last attempt's result, so when both fail the error text reports the WARP attempt.
  for (D3D_DRIVER_TYPE type : {D3D_DRIVER_TYPE_HARDWARE, D3D_DRIVER_TYPE_WARP}) {
    // The outputs land straight in the members, so if a later step fails, the destructor releases
    // whatever was created.
    hr = create_device(nullptr, type, nullptr, 0, levels, 2, D3D11_SDK_VERSION, &desc,
                       &renderer->swap_chain_, &renderer->device_, &level, &renderer->context_);
    if (SUCCEEDED(hr)) break;
  }
  if (FAILED(hr)) return Failure::fail("cannot create the Direct3D 11 device: " + hresult_text(hr));
  renderer->keep_windowed(window);
  renderer->create_render_target();
  // create_render_target reports nothing; a null view is its only sign of failure.
  if (!renderer->render_target_)
    return Failure::fail("cannot use the window's back buffer for drawing");
  return Failure::ok(std::move(renderer));
}

D3D11Renderer::~D3D11Renderer() {
  release(render_target_);
  release(swap_chain_);
  release(context_);
  release(device_);
}

void D3D11Renderer::keep_windowed(HWND window) {
  // DXGI would otherwise answer Alt+Enter itself by taking the window to
  // exclusive fullscreen, changing the display mode. Best effort: without
  // it the window still works.
  IDXGIFactory* factory = nullptr;
  if (SUCCEEDED(
          swap_chain_->GetParent(__uuidof(IDXGIFactory), reinterpret_cast<void**>(&factory)))) {
    factory->MakeWindowAssociation(window, DXGI_MWA_NO_ALT_ENTER);
    factory->Release();
  }
}

void D3D11Renderer::create_render_target() {
  ID3D11Texture2D* back_buffer = nullptr;
  if (SUCCEEDED(swap_chain_->GetBuffer(0, __uuidof(ID3D11Texture2D),
                                       reinterpret_cast<void**>(&back_buffer)))) {
    device_->CreateRenderTargetView(back_buffer, nullptr, &render_target_);
    back_buffer->Release();
  }
}

HRESULT D3D11Renderer::resize(UINT width, UINT height) {
  // A zero side, as a minimised window reports, is skipped as success and keeps the old buffers.
  if (width == 0 || height == 0) return S_OK;
  // ResizeBuffers fails while the view still refers to a back buffer, so the view is released
  // first.
  release(render_target_);
  const HRESULT hr = swap_chain_->ResizeBuffers(0, width, height, DXGI_FORMAT_UNKNOWN, 0);
  // Rebuilt whatever hr is; the caller judges hr, for one with device_lost.
  create_render_target();
  return hr;
}

void D3D11Renderer::begin_frame(const float rgba[4]) {
  context_->OMSetRenderTargets(1, &render_target_, nullptr);
  if (render_target_) context_->ClearRenderTargetView(render_target_, rgba);
}

HRESULT D3D11Renderer::present() {
  return swap_chain_->Present(1, 0);
}

std::optional<void*> D3D11Renderer::create_texture(const RgbaImage& image) {
  // Computed in size_t; a 3 by 2 image needs 24 bytes, and fewer bytes or a side of 0 or less
  // gives no texture.
  const auto needed = static_cast<std::size_t>(image.width) * image.height * 4;
  if (image.width <= 0 || image.height <= 0 || image.pixels.size() < needed) return std::nullopt;
  D3D11_TEXTURE2D_DESC desc{};
  desc.Width = static_cast<UINT>(image.width);
  desc.Height = static_cast<UINT>(image.height);
  desc.MipLevels = 1;
  desc.ArraySize = 1;
  desc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
  desc.SampleDesc.Count = 1;
  desc.Usage = D3D11_USAGE_DEFAULT;
  desc.BindFlags = D3D11_BIND_SHADER_RESOURCE;
  D3D11_SUBRESOURCE_DATA data{};
  data.pSysMem = image.pixels.data();
  data.SysMemPitch = desc.Width * 4;

  ID3D11Texture2D* texture = nullptr;
  if (FAILED(device_->CreateTexture2D(&desc, &data, &texture))) return std::nullopt;
  D3D11_SHADER_RESOURCE_VIEW_DESC view_desc{};
  view_desc.Format = desc.Format;
  view_desc.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE2D;
  view_desc.Texture2D.MipLevels = 1;
  ID3D11ShaderResourceView* view = nullptr;
  const HRESULT hr = device_->CreateShaderResourceView(texture, &view_desc, &view);
  texture->Release();  // the view keeps the texture alive
  if (FAILED(hr)) return std::nullopt;
  // The view is the handle; the caller owns its reference and gives it back through
  // destroy_texture.
  return static_cast<void*>(view);
}

void D3D11Renderer::destroy_texture(void* texture) {
  if (texture) static_cast<ID3D11ShaderResourceView*>(texture)->Release();
}

// The back buffer cannot be mapped, so it is copied into a CPU-readable staging texture first; any
// failed step yields an empty image.
RgbaImage D3D11Renderer::read_back_buffer() {
  RgbaImage image;
  ID3D11Texture2D* back_buffer = nullptr;
  if (FAILED(swap_chain_->GetBuffer(0, __uuidof(ID3D11Texture2D),
                                    reinterpret_cast<void**>(&back_buffer))))
    return image;
  D3D11_TEXTURE2D_DESC desc{};
  back_buffer->GetDesc(&desc);
  // Same size and format as the back buffer, but staging, with CPU read access and no bind or misc
  // flags.
  desc.Usage = D3D11_USAGE_STAGING;
  desc.BindFlags = 0;
  desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
  desc.MiscFlags = 0;
  ID3D11Texture2D* staging = nullptr;
  if (SUCCEEDED(device_->CreateTexture2D(&desc, nullptr, &staging))) {
    context_->CopyResource(staging, back_buffer);
    D3D11_MAPPED_SUBRESOURCE mapped{};
    if (SUCCEEDED(context_->Map(staging, 0, D3D11_MAP_READ, 0, &mapped))) {
      image.width = static_cast<int>(desc.Width);
      image.height = static_cast<int>(desc.Height);
      image.pixels.resize(static_cast<std::size_t>(desc.Width) * desc.Height * 4);
      for (UINT y = 0; y < desc.Height; ++y) {
        // Mapped rows may be padded past Width*4, so each starts at RowPitch; output rows are
        // packed, 400 bytes for 100 pixels.
        const auto* row = static_cast<const unsigned char*>(mapped.pData) + y * mapped.RowPitch;
        unsigned char* out = image.pixels.data() + static_cast<std::size_t>(y) * desc.Width * 4;
        for (UINT x = 0; x < desc.Width * 4; x += 4) {
          out[x] = row[x];
          out[x + 1] = row[x + 1];
          out[x + 2] = row[x + 2];
          out[x + 3] = 255;  // blending leaves partial alpha; the window is opaque
        }
      }
      context_->Unmap(staging, 0);
    }
    staging->Release();
  }
  back_buffer->Release();
  return image;
}

}  // namespace zelto::win32
