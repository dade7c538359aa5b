#pragma once
// The set behind ReportLogEntryOnce: one key per entry reported, ordered by instance ID, then
// mode, then message bytes (unsigned; a proper prefix first). Nodes and their texts are allocated
// under the label given at construction, 16-byte aligned. Callable from any thread: every
// operation takes m_Mutex.
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/ThreadPrimitives/Mutex.h"

#include <cstddef>
#include <cstdint>
#include <set>
#include <string_view>

class ReportedOnceEntries
{
public:
    struct Key
    {
        core::string message;
        int32_t mode;
        int32_t instanceID;
    };
    // Lookups compare against this, so a repeated report allocates nothing.
    struct KeyView
    {
        std::string_view message;
        int32_t mode;
        int32_t instanceID;
    };

    explicit ReportedOnceEntries(MemLabelId label);
    ReportedOnceEntries(const ReportedOnceEntries&) = delete;
    ReportedOnceEntries& operator=(const ReportedOnceEntries&) = delete;

    // True when the key was not in the set yet (it is now).
    bool Insert(std::string_view message, int32_t mode, int32_t instanceID);
    bool Contains(std::string_view message, int32_t mode, int32_t instanceID) const;
    void Clear();
    size_t Size() const;

    static int Compare(const KeyView& a, const KeyView& b);

private:
    struct Less
    {
        using is_transparent = void;
        static KeyView View(const Key& key) { return {key.message.view(), key.mode, key.instanceID}; }
        static KeyView View(const KeyView& key) { return key; }
        template <class A, class B> bool operator()(const A& a, const B& b) const
        {
            return Compare(View(a), View(b)) < 0;
        }
    };

    // Set nodes under the owner's label.
    template <class T> struct LabelAllocator
    {
        using value_type = T;
        MemLabelId label;

        explicit LabelAllocator(MemLabelId l) noexcept : label(l) {}
        template <class U> LabelAllocator(const LabelAllocator<U>& other) noexcept : label(other.label) {}
        T* allocate(size_t count)
        {
            return static_cast<T*>(AllocateWithLabel(count * sizeof(T), label, kNodeAlignment, __FILE__, __LINE__));
        }
        void deallocate(T* block, size_t) noexcept { FreeWithLabel(block, label); }
        template <class U> bool operator==(const LabelAllocator<U>& other) const noexcept
        {
            return label == other.label;
        }
    };

    static constexpr size_t kNodeAlignment = 16;
    using Set = std::set<Key, Less, LabelAllocator<Key>>;

    MemLabelId m_Label;
    mutable Mutex m_Mutex;
    Set m_Keys; // guarded by m_Mutex
};
