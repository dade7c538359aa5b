#pragma once
// std containers inside the runtime allocate through the engine's memory manager under the
// runtime's own label, so the memory overview shows them with the script runtime.
#include "Runtime/Allocator/AllocationFunctions.h"

#include <cstddef>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ScriptRuntime
{
// Runtime records (classes, methods, handle tables, per-thread lists).
constexpr MemLabelId kRuntimeLabel = kMemScriptingNativeRuntime;
// The managed heap: every script object, string, array and coroutine frame.
constexpr MemLabelId kManagedHeapLabel = kMemMono;

template <class T> class LabelAllocator
{
public:
    using value_type = T;
    LabelAllocator() noexcept = default;
    template <class U> LabelAllocator(const LabelAllocator<U>&) noexcept {}
    T* allocate(size_t count)
    {
        size_t alignment = alignof(T) < 16 ? 16 : alignof(T);
        return static_cast<T*>(AllocateWithLabel(count * sizeof(T), kRuntimeLabel, alignment, __FILE__, __LINE__));
    }
    void deallocate(T* p, size_t) noexcept { FreeWithLabelNoThrow(p, kRuntimeLabel); }
    template <class U> bool operator==(const LabelAllocator<U>&) const noexcept { return true; }
};

template <class T> using RuntimeVector = std::vector<T, LabelAllocator<T>>;

template <class K, class V, class H = std::hash<K>>
using RuntimeHashMap = std::unordered_map<K, V, H, std::equal_to<K>, LabelAllocator<std::pair<const K, V>>>;

// Copies text into runtime memory that lives until Shutdown (names of classes, methods, fields).
const char* InternText(std::string_view text);
} // namespace ScriptRuntime
