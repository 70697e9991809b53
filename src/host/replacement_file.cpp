#include "host/replacement_file.h"
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include "core/errors.h"

namespace {

bool interfaceError() {
    signalError(E_INTERFACE);
    return false;
}

// The file a path names, through any symbolic links, so that a link is kept and its file replaced.
bool resolvedTarget(const std::string& path, std::string& target) {
    struct stat link {};
    target = path;
    if (lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return true;
    char* resolved = realpath(path.c_str(), nullptr);
    if (!resolved) return false;
    target = resolved;
    std::free(resolved);
    return true;
}

// The folder part of a path, with a trailing slash ("" for the current folder).
std::string folderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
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
    if (!temporary_.empty()) unlink(temporary_.c_str());
    temporary_.clear();
}

bool ReplacementFile::begin(const std::string& path, FILE* old) {
    // A NUL would silently name a different file to the host.
    if (path.find('\0') != std::string::npos || !resolvedTarget(path, target_)) return interfaceError();
    struct stat info {};
    if (stat(target_.c_str(), &info) == 0) {
        if (!S_ISREG(info.st_mode) || access(target_.c_str(), W_OK) != 0) return interfaceError();
        mode_ = unsigned(info.st_mode & 07777);
        keepOwner_ = true;
        owner_ = info.st_uid;
        group_ = info.st_gid;
    } else {
        if (errno != ENOENT) return interfaceError();
        mode_ = 0666u & ~currentUmask();
    }
    std::string name = folderOf(target_) + ".quarn-save-XXXXXX";
    int fd = mkstemp(name.data());
    if (fd < 0) return interfaceError();
    temporary_ = name;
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
    if (!ok || std::rename(temporary_.c_str(), target_.c_str()) != 0) {
        abandon();
        return interfaceError();
    }
    temporary_.clear();
    // The rename itself reaches the disk with the folder.
    std::string folder = folderOf(target_);
    int dir = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        (void)fsync(dir);
        close(dir);
    }
    return true;
}
