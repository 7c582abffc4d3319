#include "platform/paths.hpp"

#include <vector>

#include "platform/path_rules.hpp"

namespace zelto::platform {
namespace {

// `path` without the separators at its end, but never shorter than its root.
std::string_view without_trailing_separators(std::string_view path) {
  const std::size_t root = detail::root_length(path);
  while (path.size() > root && is_separator(path.back())) path.remove_suffix(1);
  return path;
}

std::vector<std::string_view> components(std::string_view path) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || is_separator(path[i])) {
      if (i > start) parts.push_back(path.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

// Roots are equal when they agree on a leading separator and on their named
// parts, whichever separators they are written with.
bool same_root(std::string_view a, std::string_view b) {
  if (a.empty() != b.empty()) return false;
  if (a.empty()) return true;
  if (is_separator(a.front()) != is_separator(b.front())) return false;
  if (is_separator(a.back()) != is_separator(b.back())) return false;  // "C:\" is not "C:"
  const auto parts_a = components(a);
  const auto parts_b = components(b);
  if (parts_a.size() != parts_b.size()) return false;
  for (std::size_t i = 0; i < parts_a.size(); ++i) {
    if (!detail::same_component(parts_a[i], parts_b[i])) return false;
  }
  return true;
}

}  // namespace

std::string join_path(std::string_view base, std::string_view name) {
  std::string joined(base);
  if (!joined.empty() && !is_separator(joined.back())) joined += detail::preferred_separator();
  joined += name;
  return joined;
}

std::optional<std::string> parent_folder(std::string_view path) {
  const std::string_view trimmed = without_trailing_separators(path);
  const std::size_t root = detail::root_length(trimmed);
  if (trimmed.size() == root) return std::nullopt;  // empty, or nothing but a root

  std::size_t last = trimmed.size();
  while (last > root && !is_separator(trimmed[last - 1])) --last;
  // `last` is just after the separator before the final component, or the root.
  return std::string(without_trailing_separators(trimmed.substr(0, last)));
}

std::string_view file_name(std::string_view path) {
  const std::string_view trimmed = without_trailing_separators(path);
  const std::size_t root = detail::root_length(trimmed);
  std::size_t start = trimmed.size();
  while (start > root && !is_separator(trimmed[start - 1])) --start;
  return trimmed.substr(start);
}

bool same_path(std::string_view a, std::string_view b) {
  const std::size_t root_a = detail::root_length(a);
  const std::size_t root_b = detail::root_length(b);
  if (!same_root(a.substr(0, root_a), b.substr(0, root_b))) return false;
  const auto parts_a = components(a.substr(root_a));
  const auto parts_b = components(b.substr(root_b));
  if (parts_a.size() != parts_b.size()) return false;
  for (std::size_t i = 0; i < parts_a.size(); ++i) {
    if (!detail::same_component(parts_a[i], parts_b[i])) return false;
  }
  return true;
}

}  // namespace zelto::platform
