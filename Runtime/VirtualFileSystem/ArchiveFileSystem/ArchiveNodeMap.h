#pragma once
// The ordered map of an archive file system: node key (mount prefix + node path) to the reader
// and the node's place in its directory. Ordered so that everything below a folder is one run of
// keys (Enumerate walks it). Looked up by string views without building a key string. Nodes are
// allocated under the owner's label. Guarded by the owner's mutex.
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/String.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string_view>

class ArchiveStorageReader;

template <class T> struct ArchiveLabelAllocator
{
    using value_type = T;
    MemLabelId label;

    explicit ArchiveLabelAllocator(MemLabelId l) noexcept : label(l) {}
    template <class U> ArchiveLabelAllocator(const ArchiveLabelAllocator<U>& other) noexcept : label(other.label) {}
    T* allocate(size_t count)
    {
        return static_cast<T*>(AllocateWithLabel(count * sizeof(T), label, alignof(T) < 16 ? 16 : alignof(T),
                                                 __FILE__, __LINE__));
    }
    void deallocate(T* block, size_t) noexcept { FreeWithLabel(block, label); }
    template <class U> bool operator==(const ArchiveLabelAllocator<U>& other) const noexcept
    {
        return label == other.label;
    }
};

struct ArchiveNodeKeyLess
{
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const noexcept { return a < b; }
};

struct ArchiveNodeRef
{
    ArchiveStorageReader* reader = nullptr;
    size_t nodeIndex = 0; // in the reader's directory, which never changes once complete
};

using ArchiveNodeMap = std::map<core::string, ArchiveNodeRef, ArchiveNodeKeyLess,
                                ArchiveLabelAllocator<std::pair<const core::string, ArchiveNodeRef>>>;
