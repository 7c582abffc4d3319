#include "update/stop_running_program.hpp"

#include <chrono>
#include <thread>

#include "platform/process.hpp"

namespace zelto {

void stop_running_program() {
  (void)platform::run_tool("taskkill", {"/IM", "zelto.exe", "/F"});
  // The image stays locked for a short while after the process has ended.
  std::this_thread::sleep_for(std::chrono::milliseconds(350));
}

}  // namespace zelto
