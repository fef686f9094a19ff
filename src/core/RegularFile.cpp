#include "core/RegularFile.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
