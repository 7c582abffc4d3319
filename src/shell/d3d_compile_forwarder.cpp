// Dear ImGui's Direct3D 11 backend compiles its two small shaders with
// D3DCompile when the window's drawing resources are created. Linking the
// import library would make Windows load d3dcompiler_47.dll at every start,
// including the starts that hand over to the installed program without ever
// opening a window. This definition takes the import's place: the backend
// calls it, and it loads the compiler the first time it is needed.
#include <d3dcompiler.h>
#include <windows.h>

extern "C" HRESULT WINAPI D3DCompile(const void* data, SIZE_T data_size, const char* filename,
                                     const D3D_SHADER_MACRO* defines, ID3DInclude* include,
                                     const char* entrypoint, const char* target, UINT sflags,
                                     UINT eflags, ID3DBlob** shader, ID3DBlob** error_messages) {
  static const pD3DCompile compile = [] {
    HMODULE compiler = LoadLibraryExW(L"d3dcompiler_47.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    return compiler ? reinterpret_cast<pD3DCompile>(
                          reinterpret_cast<void*>(GetProcAddress(compiler, "D3DCompile")))
                    : nullptr;
  }();
  if (!compile) return HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND);
  return compile(data, data_size, filename, defines, include, entrypoint, target, sflags, eflags,
                 shader, error_messages);
}
