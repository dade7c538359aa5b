/*
 * Fills a buffer from the system's random device, closing the descriptor before the result is
 * judged.
 */
#include "Runtime/Utilities/RandomBytes.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

bool GetRandomBytes(void* buffer, size_t size)
{
    int descriptor = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        descriptor = open("/dev/random", O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    ssize_t got;
    // A signal may interrupt the read before data arrives; only that failure is retried.
    do
        got = read(descriptor, buffer, size);
    while (got < 0 && errno == EINTR);
    close(descriptor);
    return got >= 0 && static_cast<size_t>(got) == size;
}
