#include "Runtime/File/OpenFileCache.h"

#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/VirtualFileSystem/FileSystemConstants.h"

namespace OpenFileCacheDetail
{
constexpr const char* kSourceFile = "Runtime/File/OpenFileCache.cpp";
} // namespace OpenFileCacheDetail

OpenFileCache::OpenFileCache(MemLabelId label) : m_Label(label)
{
    for (Slot& slot : m_Slots)
        slot.path = core::string(label);
}

OpenFileCache::~OpenFileCache()
{
    CloseAll();
}

File* OpenFileCache::Open(const core::string& path)
{
    ++m_UseCounter;

    // Only an open slot can match: a free slot's empty path must not hand out its closed File.
    for (Slot& slot : m_Slots)
    {
        if (slot.file.IsValid() && slot.path == path)
        {
            slot.stamp = m_UseCounter;
            return &slot.file;
        }
    }

    // Free slots carry stamp 0, so they are taken before any open file is evicted.
    Slot* victim = &m_Slots[0];
    for (Slot& slot : m_Slots)
    {
        if (slot.stamp < victim->stamp)
            victim = &slot;
    }

    victim->file.Close();
    if (victim->file.Open(path, FileOpenMode::Read))
    {
        victim->stamp = m_UseCounter;
        victim->path.assign(path.c_str(), path.size());
        return &victim->file;
    }

    const core::string message = Format("Could not open file %s for read", path.c_str());
    LogWithMode(kModeError, message.c_str(), OpenFileCacheDetail::kSourceFile, __LINE__);
    FreeSlot(*victim);
    return nullptr;
}

void OpenFileCache::Close(const core::string& path)
{
    for (Slot& slot : m_Slots)
    {
        if (slot.file.IsValid() && slot.path == path)
            FreeSlot(slot);
    }
}

void OpenFileCache::CloseAll()
{
    for (Slot& slot : m_Slots)
        FreeSlot(slot);
}

void OpenFileCache::FreeSlot(Slot& slot)
{
    slot.file.Close();
    slot.path.clear();
    slot.stamp = 0;
}
