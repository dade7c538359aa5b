#pragma once
// Weak pointers to objects that may die before the pointers do (audio clips, sound channels). The target allocates a
// shared record when it is constructed and holds its first reference; each WeakPtr holds another. When the target dies
// it clears the record's target pointer and drops its reference, so every WeakPtr then reads null. The record is freed,
// with the label it was allocated under, by whichever reference goes last.
//
// Threads: references may be taken and dropped on any thread (the count is atomic). Reading the target and the target's
// death must be ordered by the owner (targets die on the thread that uses them).
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/Utilities/SharedObject.h"

#include <utility>

class WeakPtrSharedData : public ThreadSharedObject<WeakPtrSharedData, SharedObjectFactory<WeakPtrSharedData>>
{
public:
    explicit WeakPtrSharedData(MemLabelId label)
        : ThreadSharedObject<WeakPtrSharedData, SharedObjectFactory<WeakPtrSharedData>>(label)
    {
    }
    virtual ~WeakPtrSharedData() = 0;
};

inline WeakPtrSharedData::~WeakPtrSharedData() = default;

namespace WeakPtrDetail
{
inline constexpr const char* kSourceFile = "Runtime/Utilities/WeakPtr";
inline constexpr int kAllocationLine = 77;
} // namespace WeakPtrDetail

template <class T> class WeakPtr
{
public:
    // The record of one target object.
    class SharedData : public WeakPtrSharedData
    {
    public:
        SharedData(MemLabelId label, T* target) : WeakPtrSharedData(label), m_Target(target) {}
        T* GetTarget() const { return m_Target; }

    private:
        friend class WeakPtr;
        T* m_Target;
    };

    // Target side, in the target's constructor: a record holding the target's reference.
    static SharedData* CreateSharedData(T* target, MemLabelId label)
    {
        void* memory = AllocateWithLabel(sizeof(SharedData), label, alignof(SharedData), WeakPtrDetail::kSourceFile,
                                         WeakPtrDetail::kAllocationLine);
        return new (memory) SharedData(label, target);
    }
    // Target side, in the target's destructor: every weak pointer reads null from now on. The
    // record pointer is cleared (the reference is gone).
    static void TargetDestroyed(SharedData*& data)
    {
        if (data == nullptr)
            return;
        data->m_Target = nullptr;
        data->Release();
        data = nullptr;
    }

    WeakPtr() = default;
    explicit WeakPtr(SharedData* data) : m_Data(data)
    {
        if (m_Data != nullptr)
            m_Data->AddRef();
    }
    WeakPtr(const WeakPtr& other) : WeakPtr(other.m_Data) {}
    WeakPtr(WeakPtr&& other) noexcept : m_Data(std::exchange(other.m_Data, nullptr)) {}
    WeakPtr& operator=(WeakPtr other) noexcept
    {
        std::swap(m_Data, other.m_Data);
        return *this;
    }
    ~WeakPtr() { Reset(); }

    void Reset()
    {
        if (m_Data != nullptr)
            std::exchange(m_Data, nullptr)->Release();
    }
    // Null once the target is gone.
    T* Get() const { return m_Data != nullptr ? m_Data->GetTarget() : nullptr; }
    bool IsAlive() const { return Get() != nullptr; }
    // The shared record (null for an empty pointer): two pointers to one target share it.
    SharedData* GetSharedData() const { return m_Data; }

private:
    SharedData* m_Data = nullptr;
};
