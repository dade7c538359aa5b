/*
 * Keeps one table indexed by native type index and answers order queries from it, except for
 * script components, whose order comes from their bound script. Look-ups are bounds-checked and
 * fall back to a default, so a type registered after the table was built can be asked about before
 * SetTypeOrder grows it. One global instance is shared through the create, destroy and get
 * functions.
 */
#include "Runtime/Mono/ExecutionOrderManager.h"

#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Mono/MonoBehaviour.h"

namespace ExecutionOrderManagerCpp
{
ExecutionOrderManager* s_Manager = nullptr;
} // namespace ExecutionOrderManagerCpp

ExecutionOrderManager::ExecutionOrderManager()
{
    const uint32_t count = GetTypeManager().GetRuntimeTypes().count;
    m_Orders.resize(count, TypeOrder{kUnassignedLoadQueue, 0});
}

void ExecutionOrderManager::SetTypeOrder(const TypeRecord* type, int32_t loadQueueIndex, int32_t executionOrder)
{
    // The undefined index has to be refused before the resize below, which would otherwise size
    // the table by it.
    if (type == nullptr || type->typeIndex == kUndefinedTypeIndex)
        return;
    // The added one makes the index itself valid: index 305 on a table of 300 grows it to 306.
    if (type->typeIndex >= m_Orders.size())
        m_Orders.resize(type->typeIndex + 1, TypeOrder{0, 0});
    m_Orders[type->typeIndex] = TypeOrder{loadQueueIndex, executionOrder};
}

int32_t ExecutionOrderManager::GetLoadQueueIndex(const TypeRecord* type) const
{
    if (type == nullptr || type->typeIndex >= m_Orders.size())
        return kUnassignedLoadQueue;
    return m_Orders[type->typeIndex].loadQueueIndex;
}

int32_t ExecutionOrderManager::NativeOrder(uint32_t typeIndex) const
{
    return typeIndex < m_Orders.size() ? m_Orders[typeIndex].executionOrder : 0;
}

int32_t ExecutionOrderManager::GetExecutionOrder(int32_t instanceID) const
{
    Object* object = FindLiveObject(instanceID);
    if (object == nullptr)
        return 0;
    // The script's order wins, since all script components share a native type and could not be
    // told apart by the table.
    if (const MonoBehaviour* behaviour = DynamicObjectCast<MonoBehaviour>(object))
        return behaviour->GetManagedRef().GetExecutionOrder();
    return NativeOrder(object->GetRuntimeTypeIndex());
}

int32_t ExecutionOrderManager::GetExecutionOrderForType(int32_t instanceID, const TypeRecord* type) const
{
    Object* object = FindLiveObject(instanceID);
    if (const MonoBehaviour* behaviour = DynamicObjectCast<MonoBehaviour>(object))
        return behaviour->GetManagedRef().GetExecutionOrder();
    // With no live script component under that ID, the caller's type decides.
    return type != nullptr ? NativeOrder(type->typeIndex) : 0;
}

void CreateExecutionOrderManager()
{
    // A second call keeps the existing table and the orders set in it.
    if (ExecutionOrderManagerCpp::s_Manager == nullptr)
        ExecutionOrderManagerCpp::s_Manager = QUARN_NEW(ExecutionOrderManager, kMemBaseObject);
}

void DestroyExecutionOrderManager()
{
    QUARN_DELETE(ExecutionOrderManagerCpp::s_Manager, kMemBaseObject);
    ExecutionOrderManagerCpp::s_Manager = nullptr;
}

ExecutionOrderManager* GetExecutionOrderManager()
{
    return ExecutionOrderManagerCpp::s_Manager;
}
