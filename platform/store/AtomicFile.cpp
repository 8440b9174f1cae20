/*
 * Reads and replaces whole files through POSIX calls, reporting failures as results with the path
 * and the system's reason. Both writers stage their bytes in a flushed temporary file beside the
 * target, then give it the final name in one step: a rename to replace, a hard link to create only
 * if absent. The folder is flushed last, once the name is in place. Setting a file aside uses the
 * same link trick, so an existing name is not overwritten.
 */
#include "platform/store/AtomicFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ludo {
namespace {

// Takes the error number as an argument because cleanup calls such as close or unlink may change
// errno before the message is built.
std::string Describe(std::string_view what, const std::filesystem::path& path, int err) {
    return std::string(what) + " " + path.string() + ": " + std::strerror(err);
}

// Writes every byte, retrying interrupted and partial writes.
bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // Drops what was accepted: if 6 of 10 bytes were written, the next round offers the
        // remaining 4.
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// Flushes the folder entry so that a rename or link survives a power cut.
void SyncFolder(const std::filesystem::path& file) {
    auto folder = file.parent_path();
    // A bare name such as "prefs.json" has no parent path; its folder is the current one.
    if (folder.empty()) folder = ".";
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Best effort: the file already has its new name by now, so a failure here is not reported.
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Writes `bytes` to `temp` (replacing it) with `mode` and flushes it.
Result<void> WriteTemp(const std::filesystem::path& temp, std::string_view bytes, mode_t mode) {
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0) return MakeError(Describe("cannot create", temp, errno));
    // O_CREAT's mode is filtered by the umask and ignored for a leftover file: set it outright.
    bool ok = ::fchmod(fd, mode) == 0 && WriteAll(fd, bytes) && ::fsync(fd) == 0;
    // Kept before close, which may overwrite errno.
    int err = errno;
    // close can be the first call to report a failed write. Its error is used only when nothing
    // failed earlier, so the message names the first cause.
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        return MakeError(Describe("cannot write", temp, err));
    }
    return {};
}

}  // namespace

std::filesystem::path AtomicTempPath(const std::filesystem::path& path) {
    auto temp = path;
    // Staying in the target's folder keeps both names on one filesystem, which rename and link
    // require.
    temp += ".tmp";
    return temp;
}

Result<std::optional<std::string>> ReadWholeFile(const std::filesystem::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return std::optional<std::string>{};
        return MakeError(Describe("cannot open", path, errno));
    }
    struct stat st {};
    // Opening a folder read-only succeeds, so the type is checked here; whatever is not a regular
    // file is reported as EISDIR.
    int statErr = ::fstat(fd, &st) != 0 ? errno : (S_ISREG(st.st_mode) ? 0 : EISDIR);
    if (statErr != 0) {
        ::close(fd);
        return MakeError(Describe("cannot read", path, statErr));
    }
    std::string bytes;
    char buffer[16384];
    // Reads until end of file instead of relying on the size from fstat, so a short read is
    // harmless.
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            int err = errno;
            ::close(fd);
            return MakeError(Describe("cannot read", path, err));
        }
        if (n == 0) break;
        bytes.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return std::optional<std::string>(std::move(bytes));
}

Result<void> WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes, mode_t mode) {
    auto temp = AtomicTempPath(path);
    LUDO_TRY(WriteTemp(temp, bytes, mode));
    // The temporary file is complete and flushed by now; renaming any earlier could expose a
    // partial file after a crash.
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        int err = errno;
        ::unlink(temp.c_str());
        return MakeError(Describe("cannot replace", path, err));
    }
    SyncFolder(path);
    return {};
}

Result<bool> CreateFileExclusive(const std::filesystem::path& path, std::string_view bytes, mode_t mode) {
    auto temp = AtomicTempPath(path);
    LUDO_TRY(WriteTemp(temp, bytes, mode));
    // link() refuses an existing target, which rename() would silently replace.
    int rc = ::link(temp.c_str(), path.c_str());
    // Saved before the unlink, which drops the staging name whether or not the link worked. After
    // a success the contents live on under `path`.
    int err = errno;
    ::unlink(temp.c_str());
    if (rc != 0) {
        // An existing target is a normal answer, not a failure.
        if (err == EEXIST) return false;
        return MakeError(Describe("cannot create", path, err));
    }
    SyncFolder(path);
    return true;
}

Result<std::filesystem::path> SetAside(const std::filesystem::path& path) {
    for (int n = 1; n < 1000; ++n) {
        auto target = path;
        // Gives ".corrupt" for n = 1, ".corrupt-2" for n = 2, and so on up to ".corrupt-999".
        target += n == 1 ? std::string(".corrupt") : ".corrupt-" + std::to_string(n);
        // link + unlink instead of rename: never replaces an earlier set-aside copy.
        if (::link(path.c_str(), target.c_str()) == 0) {
            ::unlink(path.c_str());
            SyncFolder(path);
            return target;
        }
        // EEXIST means the name is taken, so the loop tries the next number; other errors go to
        // the rename fallback.
        if (errno != EEXIST) {
            // Filesystems without hard links: rename after checking the name is free.
            std::error_code ec;
            if (std::filesystem::exists(target, ec)) continue;
            if (::rename(path.c_str(), target.c_str()) == 0) return target;
            return MakeError(Describe("cannot set aside", path, errno));
        }
    }
    return MakeError("cannot set aside " + path.string() + ": too many earlier copies");
}

}  // namespace ludo
