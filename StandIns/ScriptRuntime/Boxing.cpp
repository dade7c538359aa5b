#include "StandIns/ScriptRuntime/Boxing.h"

#include "StandIns/ScriptRuntime/Class.h"
#include "StandIns/ScriptRuntime/Exception.h"
#include "StandIns/ScriptRuntime/Invoke.h"
#include "StandIns/ScriptRuntime/Method.h"
#include "StandIns/ScriptRuntime/String.h"
#include "StandIns/ScriptRuntime/RuntimeState.h"

namespace ScriptRuntime
{
BoxedValue::~BoxedValue()
{
    if (ValueDestroyFn destroy = GetClass()->GetValueDestroy())
        destroy(GetData());
}

Ref<System::String> BoxedValue::ToString()
{
    const Method* method = GetClass()->FindMethod("ToString", 0);
    if (method == nullptr || method->IsStatic())
        return System::Object::ToString();
    System::Exception* exception = nullptr;
    System::Object* text = InvokeMethod(method, this, nullptr, nullptr, &exception);
    if (exception != nullptr)
        Raise(exception);
    return Ref<System::String>(static_cast<System::String*>(text));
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
