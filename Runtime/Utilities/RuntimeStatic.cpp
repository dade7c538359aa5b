/*
 * Implements the type-independent part of a runtime static: creating its object once, linking its
 * record into a registry and freeing the block. The typed template supplies the constructor and
 * callbacks, and runs the destructor before ReleaseBlock.
 */
#include "Runtime/Utilities/RuntimeStatic.h"

#include "Runtime/Allocator/AllocationFunctions.h"

#include <cstring>

namespace RuntimeStaticLocal
{
void CopyName(char (&field)[RuntimeStaticBase::kNameCapacity], const char* name)
{
    if (name == nullptr)
        name = "";
    // The bounded length leaves room for the terminator: a 40-byte name keeps 31 bytes.
    const size_t length = strnlen(name, RuntimeStaticBase::kNameCapacity - 1);
    memcpy(field, name, length);
    field[length] = '\0';
}
} // namespace RuntimeStaticLocal

void RuntimeStaticBase::SetAllocationNames(const char* areaName, const char* objectName)
{
    RuntimeStaticLocal::CopyName(m_AreaName, areaName);
    RuntimeStaticLocal::CopyName(m_ObjectName, objectName);
}

void RuntimeStaticBase::Initialize(size_t size, Constructor constructor)
{
    SpinLock::AutoLock lock(m_CreateLock);
    // Checked again under the lock, as another thread may have created the object while this one
    // waited.
    if (m_Object.load(std::memory_order_acquire) != nullptr)
        return;
    void* block = AllocateWithLabel(size, m_Label, m_Alignment, kAllocationFile, kAllocationLine);
    constructor(block, m_Label);
    // Stored only after construction, because accessors read the pointer without the lock.
    m_Object.store(block, std::memory_order_release);
}

void RuntimeStaticBase::RegisterWith(InitCleanupRegistry& registry, InitCleanupFunction create,
                                     InitCleanupFunction destroy)
{
    if (m_Registry != nullptr)
        return;
    // The callbacks cast the user data back from this base type, so exactly this pointer type must
    // be passed.
    registry.AddNode(m_Node, create, destroy, m_Order, static_cast<RuntimeStaticBase*>(this));
    m_Registry = &registry;
}

void RuntimeStaticBase::Unregister()
{
    if (m_Registry == nullptr)
        return;
    m_Registry->RemoveNode(m_Node);
    m_Registry = nullptr;
}

void RuntimeStaticBase::ReleaseBlock(void* object)
{
    m_Object.store(nullptr, std::memory_order_release);
    FreeWithLabel(object, m_Label);
}
