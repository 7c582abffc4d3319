/*
 * Resolves a bare tool name to an absolute path in the system folder, or in the Windows PowerShell
 * folder inside it for PowerShell, and only when a file (not a folder) exists there.
 */
#include <windows.h>

#include <string_view>

#include "common/text.hpp"
#include "platform/paths.hpp"
#include "platform/win32/system_tools.hpp"
#include "platform/win32/wide_text.hpp"

namespace zelto::platform::detail {
namespace {

std::optional<std::string> system_folder() {
  wchar_t buffer[MAX_PATH + 1];
  const UINT n = ::GetSystemDirectoryW(buffer, MAX_PATH + 1);
  // Zero means failure; a result above the buffer's room is the size the path would need, so a
  // system folder longer than MAX_PATH counts as absent.
  if (n == 0 || n > MAX_PATH) return std::nullopt;
  return narrow(std::wstring_view(buffer, n));
}

bool has_extension(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  // A dot at the very start does not count as an extension, so ".tool" still gets ".exe" while
  // "curl.exe" and "certutil.exe" keep their names.
  return dot != std::string_view::npos && dot > 0;
}

bool is_file(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesW(widen(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

std::optional<std::string> system_tool_file(const std::string& name) {
  const std::optional<std::string> system = system_folder();
  if (!system) return std::nullopt;
  const std::string file = has_extension(name) ? name : name + ".exe";
  // Windows PowerShell lives in a folder of its own, which only PATH names.
  const std::string folder = text::equals_ignore_ascii_case(file, "powershell.exe")
                                 ? join_path(join_path(*system, "WindowsPowerShell"), "v1.0")
                                 : *system;
  std::string candidate = join_path(folder, file);
  if (!is_file(candidate)) return std::nullopt;
  return candidate;
}

}  // namespace zelto::platform::detail
