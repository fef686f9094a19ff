#include "core/RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int MaxLinkHops = 40;
// Room in a file name for the temporary file's suffix ("." and six characters).
constexpr size_t MaxTemporaryBase = NAME_MAX - 7;

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file a write to path replaces: its links followed to their end, which need not exist.
int FollowLinks(std::string& path)
{
    for (int hops = 0;; ++hops) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0)
            return errno == ENOENT ? 0 : errno;
        if (!S_ISLNK(st.st_mode))
            return 0;
        if (hops == MaxLinkHops)
            return ELOOP;
        char target[PATH_MAX];
        const ssize_t n = ::readlink(path.c_str(), target, sizeof target);
        if (n < 0)
            return errno;
        if (static_cast<size_t>(n) == sizeof target)
            return ENAMETOOLONG;
        std::string next(target, static_cast<size_t>(n));
        path = next.front() == '/' ? next : FolderOf(path) + '/' + next;
    }
}

std::string RandomSuffix()
{
    static const char Letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof Letters) - 2);
    std::string suffix(6, ' ');
    for (char& c : suffix)
        c = Letters[pick(random)];
    return suffix;
}

// A file system that cannot flush (some network and virtual ones) keeps data as well as it
// can; refusing every save there would lose more.
bool FlushFailed(int result)
{
    return result != 0 && errno != EINVAL && errno != ENOTSUP && errno != EOPNOTSUPP;
}

int FlushFolder(const std::string& path)
{
    const int folder = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return errno;
    const bool flushed = !FlushFailed(::fsync(folder));
    const int error = errno;
    ::close(folder);
    return flushed ? 0 : error;
}

int WriteAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            return EIO;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return 0;
}

} // namespace

int RegularFileStatus(const char* path)
{
    struct stat st {};
    if (::stat(path, &st) != 0)
        return errno;
    return S_ISREG(st.st_mode) ? 0 : NotARegularFile;
}

int OpenRegularFile(const char* path, int* status)
{
    *status = RegularFileStatus(path);
    if (*status != 0)
        return -1;
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *status = errno;
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        *status = NotARegularFile;
        return -1;
    }
    return fd;
}

int ReadRegularFile(const char* path, size_t maxBytes, std::string* bytes)
{
    int status = 0;
    const int fd = OpenRegularFile(path, &status);
    if (fd < 0)
        return status;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        status = errno;
        ::close(fd);
        return status;
    }
    // Refused before a byte is read: a huge file costs neither time nor memory.
    if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
        ::close(fd);
        return FileTooLarge;
    }
    std::string read;
    read.reserve(static_cast<size_t>(st.st_size));
    char buffer[65536];
    for (;;) {
        // One byte past the limit tells a file that grew since its size was taken.
        const size_t room = maxBytes + 1 - read.size();
        const ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, room));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            status = errno;
            break;
        }
        if (n == 0)
            break;
        read.append(buffer, static_cast<size_t>(n));
        if (read.size() > maxBytes) {
            status = FileTooLarge;
            break;
        }
    }
    ::close(fd);
    if (status == 0)
        *bytes = std::move(read);
    return status;
}

int WriteRegularFile(const char* path, const void* data, size_t size, unsigned newFileMode)
{
    std::string target = path;
    if (const int error = FollowLinks(target))
        return error;
    // A rename over a device or a pipe would put a file in its place (over /dev/null itself,
    // for a link to it), and opening one to write could wait for ever.
    struct stat old {};
    const bool exists = ::lstat(target.c_str(), &old) == 0;
    if (!exists && errno != ENOENT)
        return errno;
    if (exists && !S_ISREG(old.st_mode))
        return NotARegularFile;
    // The rename would pass over a file kept read-only, which its owner means to keep.
    if (exists && ::access(target.c_str(), W_OK) != 0)
        return errno;

    const std::string base = FolderOf(target) + '/' + NameOf(target).substr(0, MaxTemporaryBase) + '.';
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0; ++attempt) {
        temporary = base + RandomSuffix();
        // Private until it has the old file's permissions.
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, exists ? 0600 : newFileMode);
        if (fd < 0 && (errno != EEXIST || attempt == 100))
            return errno;
    }
    const auto fail = [&](int error) {
        if (fd >= 0)
            ::close(fd);
        ::unlink(temporary.c_str());
        return error;
    };
    if (exists) {
        // Kept where the file system can keep them; a folder on a stick that cannot is no
        // reason to refuse the save.
        if ((old.st_uid != ::geteuid() || old.st_gid != ::getegid()) && ::fchown(fd, old.st_uid, old.st_gid) != 0) {
            // the owner the file system gives stays
        }
        if (::fchmod(fd, old.st_mode & 07777) != 0) {
            // the mode the file system gives stays
        }
    }
    if (const int error = WriteAll(fd, static_cast<const char*>(data), size))
        return fail(error);
    // Without the flush a crash soon after the rename can leave an empty file under the name.
    if (FlushFailed(::fsync(fd)))
        return fail(errno);
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0 && errno != EINTR)
        return fail(errno);
    if (::rename(temporary.c_str(), target.c_str()) != 0)
        return fail(errno);
    // The rename itself lasts only once the folder is on the disk.
    return FlushFolder(target);
}

int FlushRegularFile(const char* path)
{
    int status = 0;
    const int fd = OpenRegularFile(path, &status);
    if (fd < 0)
        return status;
    const bool flushed = !FlushFailed(::fsync(fd));
    const int error = errno;
    ::close(fd);
    return flushed ? FlushFolder(path) : error;
}
