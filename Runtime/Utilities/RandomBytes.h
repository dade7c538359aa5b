#pragma once
// Random bytes from the operating system, for seeds and identifiers. Any thread: each call opens
// its own file descriptor.
#include <cstddef>

// Reads size bytes from "/dev/urandom" (or, when it cannot be opened, from "/dev/random" without
// blocking) in one read call; true only when exactly size bytes arrived.
bool GetRandomBytes(void* buffer, size_t size);
