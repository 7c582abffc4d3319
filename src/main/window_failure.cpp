#include "main/window_failure.hpp"

#include "platform/error_box.hpp"
#include "platform/process.hpp"
#include "platform/standard_error.hpp"

namespace zelto {

int after_window_failure(const std::string& error, const std::optional<std::string>& program,
                         const std::string& title) {
  const bool started = program && platform::start_program(*program);
  platform::write_standard_error("Error: " + error + "\n");
  // Started from Explorer, the launcher has no standard error anyone reads.
  if (!started) {
    platform::show_error_box(title, std::string(window_failure_text) + "\n\n" + error);
  }
  return 1;
}

}  // namespace zelto
