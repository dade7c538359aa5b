#pragma once
// Quarn.Collections.NativeArray<T>: T records in native memory, its address, its length and the
// allocator that owns it. An array of an owning allocator (persistent, job-temporary, audio-kernel)
// owns its block and Dispose frees it through that allocator; a view with Allocator::None owns nothing
// and frees nothing (what the engine hands to scripts for the length of one call). Copies share the
// block: one Dispose per block. Reads and writes by index are range-checked.
// Each T gets its class record ("NativeArray`1") on first use. A plain value; the memory it views is
// used on the thread its owner says.
#include "ScriptAPI/Core/UnsafeUtility.h"
#include "StandIns/ScriptRuntime/CollectionInterfaces.h"
#include "StandIns/ScriptRuntime/Exception.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace Quarn::Collections
{
template <class T> struct NativeArray
{
    static_assert(std::is_trivially_copyable_v<T> && !ScriptRuntime::ManagedType<T>,
                  "a native array holds plain records");
    static constexpr bool kScriptValueType = true;
    using ScriptSelf = NativeArray;
    static ScriptRuntime::Class* StaticClass()
    {
        static ScriptRuntime::Class* const s_Class = DefineClass();
        return s_Class;
    }

    void* m_Buffer = nullptr;
    int32_t m_Length = 0;
    Allocator m_AllocatorLabel = Allocator::Invalid;

    // A view of length records at buffer, owned by the allocator (None: by the caller).
    static NativeArray ConvertExistingDataToNativeArray(void* buffer, int32_t length, Allocator allocator)
    {
        if (length < 0)
            ScriptRuntime::ThrowArgumentOutOfRange("length");
        return NativeArray{buffer, length, allocator};
    }

    // Frees an owning array's block through its allocator and leaves the array empty (not created).
    // InvalidOperationException, freeing nothing, for an array that owns no block: a view of memory of
    // another owner (None), a temporary block, or one never created or already disposed.
    void Dispose()
    {
        if (m_Buffer == nullptr || !OwnsMemory(m_AllocatorLabel))
            ScriptRuntime::ThrowInvalidOperation("The native array cannot be disposed: it owns no memory of an allocator");
        LowLevel::Unsafe::UnsafeUtility::Free(m_Buffer, m_AllocatorLabel);
        m_Buffer = nullptr;
        m_Length = 0;
        m_AllocatorLabel = Allocator::Invalid;
    }

    int32_t get_Length() const { return m_Length; }
    bool get_IsCreated() const { return m_Buffer != nullptr; }
    // IndexOutOfRangeException outside 0 to length - 1.
    T get_Item(int32_t index) const { return *At(index); }
    void set_Item(int32_t index, const T& value) { *At(index) = value; }

private:
    // The allocators whose blocks UnsafeUtility.Free releases.
    static bool OwnsMemory(Allocator allocator)
    {
        return allocator == Allocator::TempJob || allocator == Allocator::Persistent ||
               allocator == Allocator::AudioKernel;
    }

    T* At(int32_t index) const
    {
        if (index < 0 || index >= m_Length || m_Buffer == nullptr)
            ScriptRuntime::ThrowIndexOutOfRange();
        return static_cast<T*>(m_Buffer) + index;
    }

    static ScriptRuntime::Class* DefineClass()
    {
        using namespace ScriptRuntime::Detail;
        ScriptRuntime::Class* cls = CreateGenericValueClass("Quarn.Collections", "NativeArray`1",
                                                            {ScriptRuntime::ClassOf<T>()},
                                                            static_cast<int32_t>(sizeof(NativeArray)), nullptr);
        if (cls == nullptr)
            return nullptr;
        AddSlot<void*>(cls, "m_Buffer", 16 + static_cast<int32_t>(offsetof(NativeArray, m_Buffer)));
        AddSlot<int32_t>(cls, "m_Length", 16 + static_cast<int32_t>(offsetof(NativeArray, m_Length)));
        AddSlot<int32_t>(cls, "m_AllocatorLabel", 16 + static_cast<int32_t>(offsetof(NativeArray, m_AllocatorLabel)));
        return cls;
    }
};
} // namespace Quarn::Collections
