#pragma once
// A process-wide object created on first use (or by the start-up pass) under its own memory label
// and destroyed by the shutdown pass of the InitCleanupRegistry. Declare one per global object,
// at namespace scope (an example is at RuntimeStatic): the record is constant-initialised, so the
// accessor works even during static initialisation of other translation units. The owning module's
// registration function calls SetAllocationNames and Register before the player's start-up pass
// (PlayerStaticInit). Threads: the accessors and Initialize may be called from any thread; creation
// happens at most once. Register, Unregister and the passes are main-thread start-up and shutdown
// work; destruction takes no lock, so nothing may use the object while the shutdown pass runs.
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/ThreadPrimitives/SpinLock.h"
#include "Runtime/Utilities/InitCleanupRegistry.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>

enum class RuntimeStaticCreation
{
    OnFirstUse, // only the accessor creates the object
    AtStartup,  // the start-up pass creates it too, in registry order
};

// The untyped part: storage of the record and the creation protocol.
class RuntimeStaticBase
{
public:
    static constexpr size_t kNameCapacity = 32; // bytes of each name field, NUL included
    static constexpr size_t kMinimumAlignment = 16;
    // Allocation site every runtime static reports its object under.
    static constexpr const char* kAllocationFile = "Runtime/Utilities/RuntimeStatic.h";
    static constexpr int kAllocationLine = 13;

    using Constructor = void (*)(void* block, MemLabelId label);

    RuntimeStaticBase(const RuntimeStaticBase&) = delete;
    RuntimeStaticBase& operator=(const RuntimeStaticBase&) = delete;

    // Copies each name cut to 31 bytes; null is taken as "". For memory reports only.
    void SetAllocationNames(const char* areaName, const char* objectName);
    const char* GetAreaName() const { return m_AreaName; }
    const char* GetObjectName() const { return m_ObjectName; }
    MemLabelId GetMemoryLabel() const { return m_Label; }
    size_t GetAlignment() const { return m_Alignment; }
    int32_t GetOrder() const { return m_Order; }
    bool IsCreated() const { return m_Object.load(std::memory_order_acquire) != nullptr; }
    bool IsRegistered() const { return m_Registry != nullptr; }
    const InitCleanupNode& GetRegistrationNode() const { return m_Node; }

    // Under the spin lock: allocates and constructs the object when none exists, so threads
    // racing to a missing object create it once between them.
    void Initialize(size_t size, Constructor constructor);

protected:
    constexpr RuntimeStaticBase(MemLabelId label, size_t alignment, int32_t order)
        : m_Label(label), m_Alignment(alignment < kMinimumAlignment ? kMinimumAlignment : alignment), m_Order(order)
    {
    }
    ~RuntimeStaticBase() { Unregister(); }

    // Links the record into the registry (the process-wide one by default); a second call while
    // registered does nothing.
    void RegisterWith(InitCleanupRegistry& registry, InitCleanupFunction create, InitCleanupFunction destroy);
    void Unregister();
    // The object's destructor has run; frees its block and forgets it.
    void ReleaseBlock(void* object);

    // Release on store and acquire on load: a thread that sees the address also sees the
    // constructed object.
    std::atomic<void*> m_Object{nullptr};
    MemLabelId m_Label;
    size_t m_Alignment;
    int32_t m_Order;
    char m_AreaName[kNameCapacity] = {};
    char m_ObjectName[kNameCapacity] = {};
    InitCleanupNode m_Node;
    InitCleanupRegistry* m_Registry = nullptr; // where m_Node is linked; null while unregistered
    SpinLock m_CreateLock;                     // serialises creators
};

//     RuntimeStatic<ShaderNameTable> s_Names(kMemShader);  // created on first use
//     ShaderNameTable& names = *s_Names;
template <class T, RuntimeStaticCreation kCreation = RuntimeStaticCreation::OnFirstUse>
class RuntimeStatic : public RuntimeStaticBase
{
public:
    // order: registry position of creation and destruction (0 for most statics; earlier ones are
    // created before and destroyed after the order-0 statics).
    constexpr explicit RuntimeStatic(MemLabelId label, int32_t order = InitCleanupRegistry::kDefaultOrder)
        : RuntimeStaticBase(label, alignof(T), order)
    {
    }
    ~RuntimeStatic() = default; // the registration leaves with the base; the object with the shutdown pass

    void Register(InitCleanupRegistry& registry = InitCleanupRegistry::GetGlobal())
    {
        RegisterWith(registry, kCreation == RuntimeStaticCreation::AtStartup ? &CreateCallback : nullptr,
                     &DestroyCallback);
    }
    using RuntimeStaticBase::Unregister;

    // The object, created first when missing (again after the shutdown pass destroyed it).
    T* Get()
    {
        void* object = m_Object.load(std::memory_order_acquire);
        if (object == nullptr)
        {
            Initialize(sizeof(T), &Construct);
            object = m_Object.load(std::memory_order_acquire);
        }
        return static_cast<T*>(object);
    }
    // The object, or null when it does not exist; never creates it.
    T* GetIfCreated() const { return static_cast<T*>(m_Object.load(std::memory_order_acquire)); }
    T* operator->() { return Get(); }
    T& operator*() { return *Get(); }

private:
    // Objects that take a memory label are built under the static's own.
    static void Construct(void* block, MemLabelId label)
    {
        if constexpr (std::is_constructible_v<T, MemLabelId>)
            new (block) T(label);
        else
            new (block) T();
    }
    // The registry holds the base's address (see RegisterWith).
    static RuntimeStatic* FromUserData(void* userData)
    {
        return static_cast<RuntimeStatic*>(static_cast<RuntimeStaticBase*>(userData));
    }
    static void CreateCallback(void* userData) { FromUserData(userData)->Initialize(sizeof(T), &Construct); }
    static void DestroyCallback(void* userData)
    {
        RuntimeStatic* self = FromUserData(userData);
        T* object = static_cast<T*>(self->m_Object.load(std::memory_order_acquire));
        if (object == nullptr)
            return;
        object->~T();
        self->ReleaseBlock(object);
    }
};
