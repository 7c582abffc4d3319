#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/result.hpp"
#include "platform/os_error.hpp"

// File-system operations with the system's own error codes, so the texts shown
// to the user carry the real "(os error N)".
namespace zelto::platform {

Result<std::string, OsError> read_file(const std::string& path);

// Writes `bytes` to a temporary file beside `path` (named as in
// temporary_name.hpp), flushes it to the disk, then renames it over `path`:
// a crash or a power cut never leaves a half-written or empty file behind. A
// flush that fails is a failed write. POSIX flushes the file before the
// rename and, best effort, its folder after it (once renamed, the target is
// the new file); Windows flushes the file and renames with write-through.
Status<OsError> write_file_atomic(const std::string& path, const std::string& bytes);

// Creates the folder and all missing parents; succeeds when it already exists.
Status<OsError> create_directories(const std::string& path);

// Removes a file or a folder with everything in it.
Status<OsError> remove_all(const std::string& path);

// Removes a file, read-only or not.
Status<OsError> remove_file(const std::string& path);

// Renames, replacing a file already at `to`.
Status<OsError> rename_file(const std::string& from, const std::string& to);

// Copies contents and attributes, replacing a file at `to`. The destination
// folder must exist.
Status<OsError> copy_file(const std::string& from, const std::string& to);

// Copies `from` to a temporary file in the folder of `to`, flushes it to the
// disk, then renames it over `to`: `to` is either the old file whole or the
// new file whole, even after a power cut. A flush that fails is a failed copy.
// The read-only attribute of either file never stops it; `to` ends with the
// attributes of `from`.
Status<OsError> replace_file(const std::string& from, const std::string& to);

// The two halves of replace_file, for a caller that prepares several files
// before it replaces any: a flushed copy of `from` under a new temporary name
// beside `to`, and its path. Windows writes the copy through one handle,
// opened without sharing and given the source's attributes and times before
// it is closed, so a scanner that opens a new file once it is closed never
// meets a second open of ours.
Result<std::string, OsError> copy_beside(const std::string& from, const std::string& to);
// Renames a copy made by copy_beside over `to` (read-only or not); the copy is
// removed when that fails.
Status<OsError> move_copy_into_place(const std::string& copy, const std::string& to);

// The steps of changing several installed files as one set, each undoable.
// `move_aside` gives the file at `path` the name `aside` (nothing may be
// there yet) so it can be put back later. POSIX links the second name and
// `path` keeps the file, so the path is never empty; where the file system
// cannot link, and on Windows, the file is renamed; a folder at `path` is
// refused. A running or image-locked
// Windows executable can be renamed so, though it cannot be replaced.
Status<OsError> move_aside(const std::string& path, const std::string& aside);
// Renames `from` over `to`, a read-only `to` included, and makes the rename
// last through a power cut where the system can. `from` stays when this
// fails. A `to` that Windows refuses to replace because it is a running
// executable is first renamed to a new temporary name beside it (deleted at a
// later start), then `from` takes its place.
Status<OsError> rename_over(const std::string& from, const std::string& to);

// True for the errors that another process holding the file open causes (a
// sharing or lock violation, or access denied while a handle without delete
// sharing is open): they pass when that process lets go, so the caller may
// try again. False for everything else.
bool is_held_elsewhere(const OsError& error);
// True while another process holds the file open in a way that would refuse
// renaming or deleting it. Never true on POSIX, where nothing holds a name.
bool file_is_held(const std::string& path);

// Metadata, following links: true for a folder, false for anything else;
// absent when the metadata cannot be read.
std::optional<bool> is_directory(const std::string& path);

// Size in bytes of what is on disk now, also while another process writes
// the file; absent when the metadata cannot be read.
std::optional<std::uint64_t> file_size(const std::string& path);

struct DirEntry {
  std::string name;           // UTF-8 (lossy when the system name is not valid Unicode)
  bool name_is_valid = true;  // false when the system name was not valid Unicode
};

// Entries in the order the file system returns them, without "." and "..";
// absent when the folder cannot be listed.
std::optional<std::vector<DirEntry>> list_directory(const std::string& path);

}  // namespace zelto::platform
