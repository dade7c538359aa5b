#pragma once
// A value node of a reference type computed from an input object that SelectInput picks: while the input
// equals the last one (object equality), the value stays without ComputeFrom; a null input gives null.
// ResetInput forgets the input and recomputes. Main thread.
#include "Libraries/StandardScripts/Values/ValueNode.h"

namespace Ostrevan
{
template <class T> class CachedInputValueNode : public ValueNode<T>
{
    SCRIPT_CLASS(CachedInputValueNode, ValueNode<T>)

public:
    using Value = ScriptRuntime::StorageOf<T>;
    static_assert(ScriptRuntime::IsRef<Value>::value, "the node's value is a reference");

    Value Compute() override
    {
        Ref<System::Object> input = SelectInput();
        if (hasInput && ValueNodeSupport::ObjectsEqual(input.Get(), lastInput.Get()))
            return this->currentValue;
        hasInput = true;
        lastInput = input;
        if (input.IsNull())
            return Value();
        return ComputeFrom(input);
    }
    virtual Ref<System::Object> SelectInput() { ValueNodeSupport::ThrowNotImplemented(); }
    virtual Value ComputeFrom(Ref<System::Object> input) { ValueNodeSupport::ThrowNotImplemented(); }
    void ResetInput()
    {
        lastInput = Ref<System::Object>();
        hasInput = false;
        this->Update();
    }

    bool hasInput = false;
    Ref<System::Object> lastInput;
};
} // namespace Ostrevan

#include "Libraries/StandardScripts/Generated/Values/CachedInputValueNode.h" // the class templates' descriptions
