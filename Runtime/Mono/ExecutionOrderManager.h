#pragma once
// Per native type, the queue a loaded object wakes in and a native execution order; for script
// components, the execution order of their script. The engine orders objects with it whenever it
// treats many one after the other (waking after a load, tearing behaviours down at shutdown).
//
// Threads: main thread; no locks.
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

struct TypeRecord;

class ExecutionOrderManager
{
public:
    // Load-queue index of a type nobody assigned one.
    static constexpr int32_t kUnassignedLoadQueue = 21;

    struct TypeOrder
    {
        int32_t loadQueueIndex = 0;
        int32_t executionOrder = 0;
    };

    // One record per native type registered now, each {21, 0}.
    ExecutionOrderManager();

    // Nothing for an unregistered type; grows the table (new records {0, 0}) as needed.
    void SetTypeOrder(const TypeRecord* type, int32_t loadQueueIndex, int32_t executionOrder);
    int32_t GetLoadQueueIndex(const TypeRecord* type) const;
    // A script component's script order; else its native type's; 0 for an unknown ID.
    int32_t GetExecutionOrder(int32_t instanceID) const;
    int32_t GetExecutionOrderForType(int32_t instanceID, const TypeRecord* type) const;
    // GetExecutionOrder(a) < GetExecutionOrder(b): the ordering of a stable sort.
    bool CompareExecutionOrder(int32_t a, int32_t b) const { return GetExecutionOrder(a) < GetExecutionOrder(b); }

private:
    int32_t NativeOrder(uint32_t typeIndex) const;

    dynamic_array<TypeOrder> m_Orders{kMemBaseObject};
};

void CreateExecutionOrderManager();
void DestroyExecutionOrderManager();
ExecutionOrderManager* GetExecutionOrderManager();
