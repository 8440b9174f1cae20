#pragma once
// Whole-file reads and crash-safe writes for the small files of the data folder (preferences,
// key file, device id). A write goes to "<path>.tmp", is flushed to the disk, then renamed over
// the target and the folder entry flushed too: after a crash the target holds either the old or
// the new bytes, never a mix. A leftover "<path>.tmp" is garbage by definition; readers never
// look at it and the next write replaces it. Plain POSIX; any thread, but one writer per path.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

#include "core/Result.h"

namespace ludo {

// Where WriteFileAtomic stages the bytes of `path`.
std::filesystem::path AtomicTempPath(const std::filesystem::path& path);

// The file's bytes; nothing when it does not exist; an error when it exists but cannot be read.
Result<std::optional<std::string>> ReadWholeFile(const std::filesystem::path& path);

// Replaces the file's contents atomically; the file ends with exactly `mode` permissions.
Result<void> WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes, mode_t mode = 0644);

// Creates the file with these bytes only when it does not exist yet, atomically (a reader never
// sees it half written, and of two racing creators exactly one wins). True when this call made it.
Result<bool> CreateFileExclusive(const std::filesystem::path& path, std::string_view bytes, mode_t mode);

// Moves a damaged file out of the way as "<path>.corrupt" (or ".corrupt-2", ... when that name
// is taken, so an earlier damaged copy is never overwritten). Returns the new path.
Result<std::filesystem::path> SetAside(const std::filesystem::path& path);

}  // namespace ludo
