#include "host/replacement_file.h"
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include "core/errors.h"

namespace {

bool interfaceError() {
    signalError(E_INTERFACE);
    return false;
}

// The file a path names, through any symbolic links, so that a link is kept and its file
// replaced; false after "interface error" or "ws full".
bool resolvedTarget(const ScratchArray<char>& path, ScratchArray<char>& target) {
    struct stat link {};
    target.clear();
    if (lstat(path.data(), &link) != 0 || !S_ISLNK(link.st_mode)) return appendHostText(target, path.data(), path.size());
    char* resolved = realpath(path.data(), nullptr);
    if (!resolved) return interfaceError();
    bool held = appendHostText(target, resolved);
    std::free(resolved);
    return held;
}

// The length of the folder part of a path, with its trailing slash (0 for the current folder).
size_t folderLength(const ScratchArray<char>& path) {
    for (size_t i = path.size(); i > 0; --i)
        if (path[i - 1] == '/') return i;
    return 0;
}

// Copies the whole of one open file into another, in the kernel where it can.
bool copyContents(int from, int to) {
    if (lseek(from, 0, SEEK_SET) != 0) return false;
    for (;;) {
        ssize_t n = copy_file_range(from, nullptr, to, nullptr, size_t(1) << 30, 0);
        if (n == 0) return true;
        if (n > 0) continue;
        if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP) return false;
        break;
    }
    char buffer[1 << 16];
    for (;;) {
        ssize_t n = read(from, buffer, sizeof buffer);
        if (n == 0) return true;
        if (n < 0) return false;
        for (ssize_t done = 0; done < n;) {
            ssize_t w = write(to, buffer + done, size_t(n - done));
            if (w <= 0) return false;
            done += w;
        }
    }
}

unsigned currentUmask() {
    mode_t mask = umask(0);
    umask(mask);
    return unsigned(mask);
}

}  // namespace

ReplacementFile::~ReplacementFile() { abandon(); }

void ReplacementFile::abandon() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
    if (!temporary_.empty()) unlink(temporary_.data());
    temporary_.clear();
}

bool ReplacementFile::begin(const ScratchArray<char>& path, FILE* old) {
    // A NUL would silently name a different file to the host.
    if (path.empty() || std::memchr(path.data(), 0, path.size())) return interfaceError();
    if (!resolvedTarget(path, target_)) return false;
    struct stat info {};
    if (stat(target_.data(), &info) == 0) {
        if (!S_ISREG(info.st_mode) || access(target_.data(), W_OK) != 0) return interfaceError();
        mode_ = unsigned(info.st_mode & 07777);
        keepOwner_ = true;
        owner_ = info.st_uid;
        group_ = info.st_gid;
    } else {
        if (errno != ENOENT) return interfaceError();
        mode_ = 0666u & ~currentUmask();
    }
    ScratchArray<char> name;
    if (!appendHostText(name, target_.data(), folderLength(target_)) || !appendHostText(name, ".quarn-save-XXXXXX")) return false;
    int fd = mkstemp(name.data());
    if (fd < 0) return interfaceError();
    temporary_ = std::move(name);
    if (old && (std::fflush(old) != 0 || !copyContents(fileno(old), fd))) {
        close(fd);
        abandon();
        return interfaceError();
    }
    file_ = fdopen(fd, "r+b");
    if (!file_) {
        close(fd);
        abandon();
        return interfaceError();
    }
    return true;
}

bool ReplacementFile::commit() {
    int fd = fileno(file_);
    // The owner is kept where the session may set it (a file of another owner otherwise becomes
    // the session's); then the old file's permissions, which a change of owner may clear.
    if (keepOwner_) (void)!fchown(fd, uid_t(owner_), gid_t(group_));
    bool ok = std::fflush(file_) == 0 && fchmod(fd, mode_t(mode_)) == 0 && fsync(fd) == 0;
    ok = std::fclose(file_) == 0 && ok;
    file_ = nullptr;
    if (!ok || std::rename(temporary_.data(), target_.data()) != 0) {
        abandon();
        return interfaceError();
    }
    temporary_.clear();
    // The rename itself reaches the disk with the folder.
    // The folder's name is the target's start, ended there for the while.
    size_t folderSize = folderLength(target_);
    char after = target_[folderSize];
    target_[folderSize] = 0;
    int dir = open(folderSize == 0 ? "." : target_.data(), O_RDONLY | O_DIRECTORY);
    target_[folderSize] = after;
    if (dir >= 0) {
        (void)fsync(dir);
        close(dir);
    }
    return true;
}
