#include <windows.h>
// shellapi.h needs the types of windows.h first.
#include <shellapi.h>

#include "platform/command_line.hpp"
#include "platform/win32/wide_text.hpp"

// The launcher is a GUI-subsystem program: the C runtime's narrow argv is in
// the ANSI code page, so the arguments are read as UTF-16 instead.
namespace zelto::platform {

std::vector<std::optional<std::string>> command_line_arguments(int, char**) {
  std::vector<std::optional<std::string>> args;
  int count = 0;
  LPWSTR* wide_args = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide_args == nullptr) return args;
  for (int i = 1; i < count; ++i) {
    bool valid = true;
    std::string arg = detail::narrow(wide_args[i], &valid);
    if (valid) {
      args.emplace_back(std::move(arg));
    } else {
      args.emplace_back(std::nullopt);
    }
  }
  LocalFree(wide_args);
  return args;
}

}  // namespace zelto::platform
