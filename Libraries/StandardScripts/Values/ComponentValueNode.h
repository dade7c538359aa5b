#pragma once
// A value node computed from one component found by name (SourceName; empty finds any TSource) among the
// node's object and its ancestors: the component itself goes to Transform, whatever its state. The node's
// initialisation ends only once that component's has, and setting SourceName recomputes at once (the
// component found at initialisation stays). Main thread.
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "Libraries/StandardScripts/Values/ValueNode.h"

namespace Ostrevan
{
template <class TSource, class TResult> class ComponentValueNode : public ValueNode<TResult>
{
    SCRIPT_CLASS(ComponentValueNode, ValueNode<TResult>)

public:
    using Value = ScriptRuntime::StorageOf<TResult>;

    Ref<System::String> get_SourceName() { return sourceName; }
    void set_SourceName(Ref<System::String> value)
    {
        sourceName = value;
        this->Update();
    }

    Ref<System::Object> OnInitialize() override
    {
        Ref<IAwaitable> found =
            ExtendedBehaviour::ResolveComponent<TSource>(this, source, sourceName);
        Ref<System::Object> initialization = ValueNode<TResult>::OnInitialize();
        return RoutineSet::Of(initialization, Ref<System::Object>(found.GetObject()));
    }
    Value Compute() override { return Transform(source); }
    virtual Value Transform(Ref<TSource> component) { ValueNodeSupport::ThrowNotImplemented(); }

    Ref<System::String> sourceName;
    Ref<TSource> source;
};
} // namespace Ostrevan

#include "Libraries/StandardScripts/Generated/Values/ComponentValueNode.h" // the class templates' descriptions
