#pragma once

#include <cstddef>
#include <string>

// Reading files that the user names from a thread that must not stall: only a regular file
// is opened, since a FIFO would block the open until a writer appears and a device may
// never stop delivering. Writing them so that a failure, a full disk included, never leaves
// a cut file in place of a whole one, and is always told.

// What stands at a path in place of a readable regular file.
inline constexpr int NotARegularFile = -1;
// A file holds more bytes than its reader takes.
inline constexpr int FileTooLarge = -2;

// 0 when path names a regular file (after symbolic links); otherwise the errno of the
// look-up, or NotARegularFile. Never opens the path.
int RegularFileStatus(const char* path);

// A descriptor for reading path, opened without waiting and checked again through the
// descriptor (the path may have been replaced since a look-up); -1 with *status set as
// RegularFileStatus does. The caller closes the descriptor.
int OpenRegularFile(const char* path, int* status);

// The whole of the regular file at path into *bytes, when it holds at most maxBytes. 0, or
// as OpenRegularFile, FileTooLarge, or the errno of a failed read; *bytes is then untouched.
int ReadRegularFile(const char* path, size_t maxBytes, std::string* bytes);

// Replaces the file at path with `size` bytes: they go to a new file beside it (made
// exclusively, so nothing of another's is touched), which is flushed to the disk and renamed
// over the old one, then the folder is flushed too. A link is followed to the file it names.
// The old file keeps its permissions and owner; a new one is made with newFileMode (less the
// umask). 0 when done; NotARegularFile, and nothing written, when something other than a
// regular file stands there; otherwise the errno of the step that failed (EACCES for a file
// that may not be written), the old file whole.
int WriteRegularFile(const char* path, const void* data, size_t size, unsigned newFileMode = 0666);

// Puts what was written to the regular file at path, and its name in its folder, on the disk,
// for a file written piece by piece. 0, or as OpenRegularFile, or the errno of the flush.
int FlushRegularFile(const char* path);
