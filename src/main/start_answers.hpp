#pragma once

#include <optional>
#include <string>

#include "main/start_decision.hpp"

namespace zelto {

// Asks the installed program for its version and the service for its latest
// release at the same time, and returns once both children have ended. The
// query does not depend on the version; only the comparison does, and that
// is made afterwards. Without a program only the query runs.
StartAnswers gather_start_answers(const std::optional<std::string>& installed_program);

}  // namespace zelto
