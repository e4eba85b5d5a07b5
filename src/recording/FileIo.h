#pragma once
// Whole transfers on file descriptors: short transfers and EINTR are retried.
// False on an error, or when a read meets the end of the file first.

#include <sys/types.h>

#include <cstddef>

bool WriteAll(int fd, const void* data, size_t size);
bool PreadAll(int fd, void* data, size_t size, off_t offset);
bool PwriteAll(int fd, const void* data, size_t size, off_t offset);
