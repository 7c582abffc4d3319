#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zelto {

inline constexpr std::string_view version_argument = "--version";

// A program that has not answered by then is ended and counts as giving no
// answer, so a hung program cannot keep the launcher from starting.
inline constexpr std::chrono::seconds version_probe_time_limit{15};

// Nor can one that floods its output fill the launcher's memory: it is ended
// once it has written this much (the answer is one word), and gives no answer.
inline constexpr std::size_t version_probe_output_limit = 64 * 1024;

// The version in the program's answer: exit code 0 and a first word that
// starts with a digit or a lower-case "v" (stripped). Absent otherwise.
std::optional<std::string> version_from_probe_output(std::uint32_t exit_code,
                                                     std::string_view std_out);

// Runs the installed program with "--version" and reads its answer.
std::optional<std::string> probe_installed_version(const std::string& program_path);

}  // namespace zelto
