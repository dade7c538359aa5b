#pragma once
// A value node computed from one source node found by name (sourceName; empty finds any source of the
// type) among the node's object and its ancestors when it initialises; the source becomes a dependency, so
// its changes recompute this node. While the source has no value the result is the default. Game nodes
// override Transform. Main thread.
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Values/ValueNode.h"

namespace Ostrevan
{
template <class TSource, class TResult> class OneSourceValueNode : public ValueNode<TResult>
{
    SCRIPT_CLASS(OneSourceValueNode, ValueNode<TResult>)

public:
    using Value = ScriptRuntime::StorageOf<TResult>;
    using SourceValue = ScriptRuntime::StorageOf<TSource>;

    Ref<System::Object> OnInitialize() override
    {
        ExtendedBehaviour::ResolveComponent<ITypedValueSource<TSource>>(this, source, sourceName);
        return ValueNode<TResult>::OnInitialize();
    }
    Value Compute() override
    {
        if (!ValueNodeSupport::HasValue(source.GetObject()))
            return Value{};
        return Transform(source->get_Value());
    }
    virtual Value Transform(SourceValue value) { ValueNodeSupport::ThrowNotImplemented(); }

    Ref<System::String> sourceName;
    Ref<ITypedValueSource<TSource>> source;
};
} // namespace Ostrevan

#include "Libraries/StandardScripts/Generated/Values/OneSourceValueNode.h" // the class templates' descriptions
