#pragma once
// A value node combining three source nodes, each found by name (empty finds any source of its type)
// among the node's object and its ancestors when it initialises, in order A, B, C; all become
// dependencies. While any has no value the result is the default. Game nodes override Combine. Main
// thread.
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Values/ValueNode.h"

namespace Ostrevan
{
template <class TA, class TB, class TC, class TResult> class ThreeSourceValueNode : public ValueNode<TResult>
{
    SCRIPT_CLASS(ThreeSourceValueNode, ValueNode<TResult>)

public:
    using Value = ScriptRuntime::StorageOf<TResult>;
    using AValue = ScriptRuntime::StorageOf<TA>;
    using BValue = ScriptRuntime::StorageOf<TB>;
    using CValue = ScriptRuntime::StorageOf<TC>;

    Ref<System::Object> OnInitialize() override
    {
        ExtendedBehaviour::ResolveComponent<ITypedValueSource<TA>>(this, sourceA, sourceAName);
        ExtendedBehaviour::ResolveComponent<ITypedValueSource<TB>>(this, sourceB, sourceBName);
        ExtendedBehaviour::ResolveComponent<ITypedValueSource<TC>>(this, sourceC, sourceCName);
        return ValueNode<TResult>::OnInitialize();
    }
    Value Compute() override
    {
        if (!ValueNodeSupport::HasValue(sourceA.GetObject()) || !ValueNodeSupport::HasValue(sourceB.GetObject()) ||
            !ValueNodeSupport::HasValue(sourceC.GetObject()))
            return Value{};
        return Combine(sourceA->get_Value(), sourceB->get_Value(), sourceC->get_Value());
    }
    virtual Value Combine(AValue a, BValue b, CValue c) { ValueNodeSupport::ThrowNotImplemented(); }

    Ref<System::String> sourceAName;
    Ref<ITypedValueSource<TA>> sourceA;
    Ref<System::String> sourceBName;
    Ref<ITypedValueSource<TB>> sourceB;
    Ref<System::String> sourceCName;
    Ref<ITypedValueSource<TC>> sourceC;
};
} // namespace Ostrevan

#include "Libraries/StandardScripts/Generated/Values/ThreeSourceValueNode.h" // the class templates' descriptions
