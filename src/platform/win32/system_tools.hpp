#pragma once

#include <optional>
#include <string>

namespace zelto::platform::detail {

// The file a bare tool name ("curl.exe", "certutil", "taskkill",
// "powershell") stands for: the tool of that name in the system folder
// (PowerShell in its own folder there), by absolute path; absent when there
// is none. No other folder counts: the launcher's own folder is typically
// the user's Downloads folder, and the current folder and PATH are anyone's,
// so a file of that name dropped there must never run as the tool.
std::optional<std::string> system_tool_file(const std::string& name);

}  // namespace zelto::platform::detail
