#pragma once

#include <cstddef>

namespace cmn
{
/** Writes every byte to the file descriptor, trying again after an interruption;
    false on any other failure. Only async-signal-safe calls, so a child may use it
    between fork and exec. */
bool writeAllBytes (int fd, const void* data, size_t numBytes) noexcept;

/** Reads until numBytes have come or the end (or a failure) is met, trying again
    after an interruption; returns how many bytes came. Async-signal-safe as well. */
size_t readAllBytes (int fd, void* data, size_t numBytes) noexcept;
} // namespace cmn
