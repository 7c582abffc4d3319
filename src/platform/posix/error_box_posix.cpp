/*
 * On POSIX the error box shows nothing; the caller's standard-error line is the only report.
 */
#include "platform/error_box.hpp"

namespace zelto::platform {

void show_error_box(const std::string&, const std::string&) {}

}  // namespace zelto::platform
