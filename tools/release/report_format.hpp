#pragma once

#include <string>

#include "check_report.hpp"

// A check report as the text publishers read and as the JSON a pipeline
// reads. Both hold the same facts.
namespace zelto::release_tool {

std::string report_text(const CheckReport& report);
std::string report_json(const CheckReport& report);

}  // namespace zelto::release_tool
