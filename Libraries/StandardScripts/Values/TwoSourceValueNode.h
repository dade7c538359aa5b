#pragma once
// A value node combining two source nodes, each found by name (empty finds any source of its type) among
// the node's object and its ancestors when it initialises, in order A, B; both become dependencies. While
// either has no value the result is the default. Game nodes override Combine. Main thread.
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Values/ValueNode.h"

namespace Ostrevan
{
template <class TA, class TB, class TResult> class TwoSourceValueNode : public ValueNode<TResult>
{
    SCRIPT_CLASS(TwoSourceValueNode, ValueNode<TResult>)

public:
    using Value = ScriptRuntime::StorageOf<TResult>;
    using AValue = ScriptRuntime::StorageOf<TA>;
    using BValue = ScriptRuntime::StorageOf<TB>;

    Ref<System::Object> OnInitialize() override
    {
        ExtendedBehaviour::ResolveComponent<ITypedValueSource<TA>>(this, sourceA, sourceAName);
        ExtendedBehaviour::ResolveComponent<ITypedValueSource<TB>>(this, sourceB, sourceBName);
        return ValueNode<TResult>::OnInitialize();
    }
    Value Compute() override
    {
        if (!ValueNodeSupport::HasValue(sourceA.GetObject()) || !ValueNodeSupport::HasValue(sourceB.GetObject()))
            return Value{};
        return Combine(sourceA->get_Value(), sourceB->get_Value());
    }
    virtual Value Combine(AValue a, BValue b) { ValueNodeSupport::ThrowNotImplemented(); }

    Ref<System::String> sourceAName;
    Ref<ITypedValueSource<TA>> sourceA;
    Ref<System::String> sourceBName;
    Ref<ITypedValueSource<TB>> sourceB;
};

extern template class TwoSourceValueNode<bool, bool, bool>;
extern template class TwoSourceValueNode<System::Object, System::Object, System::Object>;
} // namespace Ostrevan

#include "Libraries/StandardScripts/Generated/Values/TwoSourceValueNode.h" // the class templates' descriptions
