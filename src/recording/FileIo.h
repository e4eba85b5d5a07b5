#pragma once
// Whole transfers on file descriptors: short transfers and EINTR are retried.
// False on an error, or when a read meets the end of the file first.

#include <sys/types.h>

#include <cstddef>
#include <string>

bool WriteAll(int fd, const void* data, size_t size);
bool PreadAll(int fd, void* data, size_t size, off_t offset);
bool PwriteAll(int fd, const void* data, size_t size, off_t offset);

// Opens path for reading when it is a regular file of at most maxSize bytes,
// without blocking on a FIFO or a device. -1 on failure with errno set: from
// open (ENOENT, EACCES, ...), ENODEV for what is no regular file, EFBIG for a
// larger file.
int OpenRegularFile(const std::string& path, unsigned long long maxSize);
// strerror, but "not a regular file" for ENODEV.
std::string OpenErrorText(int err);

// Files saved whole are written to a hidden temporary file in the same
// folder, "." + name + "." + process id + "." + n + ".tmp", and renamed over
// the target, so that a reader sees either file whole.

// Creates such a file for target exclusively; its descriptor, or -1 with
// errno set. `temp` gets its name.
int CreateTempBeside(const std::string& target, mode_t mode, std::string& temp);
// Syncs temp, renames it over target and syncs the folder; on failure temp
// is removed and errno tells why.
bool ReplaceByTemp(const std::string& temp, const std::string& target);
// Removes the temporary files of saves in folder whose process is gone (a
// save cut off by a crash); returns how many.
int RemoveStaleTemps(const std::string& folder);
