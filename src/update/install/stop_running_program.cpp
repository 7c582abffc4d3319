/*
 * Force-ends running program processes and reports whether taskkill succeeded.
 */
#include "update/install/stop_running_program.hpp"

#include "platform/process.hpp"

namespace zelto {

bool stop_running_program() {
  const auto run = platform::run_tool("taskkill", {"/IM", "zelto.exe", "/F"});
  return run && run->exit_code == 0;
}

}  // namespace zelto
