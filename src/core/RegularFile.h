#pragma once

// Reading files that the user names from a thread that must not stall: only a regular file
// is opened, since a FIFO would block the open until a writer appears and a device may
// never stop delivering.

// What stands at a path in place of a readable regular file.
inline constexpr int NotARegularFile = -1;

// 0 when path names a regular file (after symbolic links); otherwise the errno of the
// look-up, or NotARegularFile. Never opens the path.
int RegularFileStatus(const char* path);

// A descriptor for reading path, opened without waiting and checked again through the
// descriptor (the path may have been replaced since a look-up); -1 with *status set as
// RegularFileStatus does. The caller closes the descriptor.
int OpenRegularFile(const char* path, int* status);
