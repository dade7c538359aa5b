#pragma once
// The position a seek asks for, from an origin, the current position and the file's size. Computed
// wide enough that no offset can wrap around into a valid position; each file applies its own
// bounds to the result (a memory file may stand at its end, an archived node may not).
#include "Runtime/VirtualFileSystem/FileSystemConstants.h"

#include <cstdint>

// False for an unknown origin.
inline bool ComputeSeekTarget(int64_t offset, FileSeekOrigin origin, uint64_t position, uint64_t size,
                              __int128& target)
{
    switch (origin)
    {
    case FileSeekOrigin::Begin:
        target = offset;
        return true;
    case FileSeekOrigin::Current:
        target = static_cast<__int128>(position) + offset;
        return true;
    case FileSeekOrigin::End:
        target = static_cast<__int128>(size) - offset;
        return true;
    }
    return false;
}
