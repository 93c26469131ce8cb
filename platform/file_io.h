#pragma once
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Whole-file reads with a fixed bound, and safe replacement of a file: the new
// content goes to a temporary file in the same folder, is flushed to disk and
// renamed over the old one, so a failed write never destroys what was there.
namespace s_core::s_platform {

enum class e_read_file { ok, cannot_open, too_large, read_error };

// Reads a regular file of at most `limit` bytes into `out`. On failure `error`
// gets the reason.
e_read_file read_file(const std::wstring& path, uint64_t limit, std::vector<uint8_t>& out,
                      std::wstring& error);

// Replaces `path` with `size` bytes. A new file gets `mode` as far as the
// umask allows; with `keep_existing_mode` a file that exists keeps its
// permission bits. False with `error` set when anything fails; the old file is
// then untouched.
//
// The temporary file is "<path>.tmp-" and six letters or digits. Such files
// that are older than stale_temporary_age were left by a save that was
// interrupted, and the next replacement of the same file removes them.
constexpr unsigned stale_temporary_age = 60; // seconds
bool replace_file(const std::wstring& path, const void* data, size_t size, mode_t mode,
                  bool keep_existing_mode, std::wstring& error);

// Who may read a file besides its owner: its group and its permission bits,
// set exactly whatever the umask says.
struct s_file_access {
  mode_t mode = 0600;
  gid_t group = gid_t(-1); // -1: the group a new file gets
};
// Replaces `path` as above; the new file has `access` before it takes the
// name. Failing to give it the group fails the replacement.
bool replace_file(const std::wstring& path, const void* data, size_t size, const s_file_access& access,
                  std::wstring& error);

} // namespace s_core::s_platform
