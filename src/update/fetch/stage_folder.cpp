#include "update/fetch/stage_folder.hpp"

#include "platform/files.hpp"
#include "platform/paths.hpp"
#include "update/fetch/asset_file_name.hpp"

namespace zelto {
namespace {

// True when `path` still exists and is not an empty folder.
bool holds_anything(const std::string& path) {
  if (!platform::path_exists(path)) return false;
  const auto entries = platform::list_directory(path);
  return !entries || !entries->empty();
}

// Whether the stage folder holds a partial download of `wanted` to go on from.
bool holds_partial_of(const std::string& stage_dir, const PartialDownload& wanted) {
  const auto text = platform::read_file(platform::join_path(stage_dir, partial_record_name));
  if (!text) return false;
  const auto record = read_partial_record(text.value());
  if (!record || *record != wanted) return false;
  const std::string file = platform::join_path(stage_dir, wanted.file);
  if (platform::is_directory(file) != false) return false;
  const auto size = platform::file_size(file);
  // An announced size of 0 means an unknown one, which bounds nothing.
  return size && *size > 0 && (wanted.size == 0 || *size <= wanted.size);
}

Status<platform::OsError> empty_all(const std::string& stage_dir) {
  // Whatever an earlier run left must go: a package unpacked over an old tree
  // could have the old program found and installed in place of the new one.
  if (const auto removed = platform::remove_all(stage_dir); !removed && holds_anything(stage_dir)) {
    return removed;
  }
  return platform::create_directories(stage_dir);
}

Status<platform::OsError> empty_all_but(const std::string& stage_dir, const PartialDownload& kept) {
  const auto entries = platform::list_directory(stage_dir);
  if (!entries) return empty_all(stage_dir);
  for (const platform::DirEntry& entry : *entries) {
    // A name that cannot be written back cannot be removed by name.
    if (!entry.name_is_valid) return empty_all(stage_dir);
  }
  for (const platform::DirEntry& entry : *entries) {
    if (entry.name == kept.file || entry.name == partial_record_name) continue;
    if (const auto removed = platform::remove_all(platform::join_path(stage_dir, entry.name));
        !removed) {
      return removed;
    }
  }
  return Status<platform::OsError>::ok({});
}

}  // namespace

std::optional<PartialDownload> partial_download_of(const GitHubAsset& package,
                                                   const std::string& tag) {
  const auto file = asset_file_name(package.name);
  if (!file) return std::nullopt;
  return PartialDownload{package.browser_download_url, package.size, tag, *file};
}

Status<platform::OsError> prepare_stage_folder(const std::string& stage_dir,
                                               const std::optional<PartialDownload>& wanted) {
  if (wanted && holds_partial_of(stage_dir, *wanted)) return empty_all_but(stage_dir, *wanted);
  return empty_all(stage_dir);
}

}  // namespace zelto
