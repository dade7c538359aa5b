#pragma once
// Keeps up to ten files open for reading so that repeated reads of the same large files (archives,
// sound banks) do not pay an open and a close each time; the least recently used file makes room
// for a new one. Not locked itself: its owner uses it under a mutex of its own.
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/FileUtilities/FileVFS.h"

#include <cstdint>

class OpenFileCache
{
public:
    static constexpr int kSlotCount = 10;

    // label: the label of the cached paths.
    explicit OpenFileCache(MemLabelId label);
    ~OpenFileCache();
    OpenFileCache(const OpenFileCache&) = delete;
    OpenFileCache& operator=(const OpenFileCache&) = delete;

    // The open file of path, opened for reading in the least recently used slot when not cached.
    // Null when it cannot be opened (logged); the slot is freed then. The File stays owned by the
    // cache and valid until the next Open, Close or CloseAll.
    File* Open(const core::string& path);
    // Closes the slot that holds path, if any. Call before deleting, replacing or handing the file
    // to a writer, which an open handle would otherwise keep reading the old contents of.
    void Close(const core::string& path);
    void CloseAll();

private:
    struct Slot
    {
        File file;
        core::string path;  // empty while free
        uint32_t stamp = 0; // value of m_UseCounter at the last use; 0 while free
    };

    void FreeSlot(Slot& slot);

    Slot m_Slots[kSlotCount];
    uint32_t m_UseCounter = 0;
    MemLabelId m_Label;
};
