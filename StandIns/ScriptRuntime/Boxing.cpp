#include "StandIns/ScriptRuntime/Boxing.h"

#include "StandIns/ScriptRuntime/Class.h"
#include "StandIns/ScriptRuntime/RuntimeState.h"

namespace ScriptRuntime
{
BoxedValue::~BoxedValue()
{
    if (ValueDestroyFn destroy = GetClass()->GetValueDestroy())
        destroy(GetData());
}

BoxedValue* BoxedValue::Create(Class* valueClass)
{
    if (valueClass == nullptr || !valueClass->IsValueType())
        return nullptr;
    void* memory = Detail::AllocateObjectMemory(static_cast<size_t>(valueClass->GetInstanceSize()) + 16);
    if (memory == nullptr)
        return nullptr;
    Detail::ExpectConstruction(memory);
    BoxedValue* box = new (memory) BoxedValue();
    Detail::FinishConstruction(box, valueClass, memory);
    return box;
}
} // namespace ScriptRuntime
