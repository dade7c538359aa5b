#pragma once
// A behaviour holding one typed value, recomputed from what it depends on and published through change propagation. A
// new value is stored at once and marked updated; a commit queued behind every other entry of the refresh phase makes
// it the previous (committed) value. While a dependent prepares its refresh (OnPreRefresh, ChangeContext.Current set) a
// node among its changes reads as its previous value, so the dependent can take down what it built from the old one. A
// second change in one pass is not stored: it queues an update in the next phase, which recomputes after the commit.
// Update is also the per-frame engine message, so an enabled node recomputes every frame. Equal values are ignored
// unless T is enumerable (lists, arrays, texts), where every set counts. T is the value's script type (a class is held
// by reference). Main thread, except subscribing to ValueChanged, which any thread may do.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "Libraries/StandardScripts/Refresh/RefreshScheduler.h"
#include "Libraries/StandardScripts/Routines/AtomicCallbackList.h"
#include "Libraries/StandardScripts/Values/ITypedValueSource.h"
#include "ScriptAPI/Core/Debug.h"
#include "StandIns/ScriptRuntime/CollectionInterfaces.h"

#include <cstdint>
#include <limits>

namespace Ostrevan
{
namespace ValueNodeSupport
{
// Whether objects of the class enumerate (IEnumerable: collections, arrays, texts).
bool IsEnumerableClass(ScriptRuntime::Class* cls);
// Whether a node's source has a value: its IValueSource.HasValue, true for a source that is no value
// source. A missing source (a name that resolved to nothing) has none.
bool HasValue(System::Object* source);
// The class library's static object equality: the same reference, or a's Equals accepting b.
bool ObjectsEqual(System::Object* a, System::Object* b);
// What Compute, Transform and Combine raise where a node does not override them.
[[noreturn]] void ThrowNotImplemented();

template <class T> bool IsEnumerableType()
{
    if constexpr (ScriptRuntime::IsRef<ScriptRuntime::StorageOf<T>>::value)
        return IsEnumerableClass(ScriptRuntime::ClassOf<T>());
    else
        return false; // script structs carry no interface
}
} // namespace ValueNodeSupport

template <class T> class ValueNode : public ExtendedBehaviour, public IValueSource, public ITypedValueSource<T>
{
    SCRIPT_CLASS(ValueNode, ExtendedBehaviour)

public:
    using Value = ScriptRuntime::StorageOf<T>;
    using ValueChangedCallback = System::Action<Value, Value>;

    void Ctor()
    {
        ExtendedBehaviour::Ctor();
        updateCallback = SimpleCallback::Bind<&ValueNode::RunScheduledUpdate>(this);
        commitCallback = SimpleCallback::Bind<&ValueNode::Commit>(this);
    }

    // ITypedValueSource: the value as the current refresh context sees it.
    Value get_Value() override
    {
        Ref<ChangePredicate> context = ChangeContext::Current;
        if (context.IsNull() || context->Invoke(static_cast<System::Object*>(this)))
            return currentValue;
        return previousValue;
    }
    SCRIPT_EVENT_OVERRIDE_ON(ValueChanged, ValueChanged, ValueChangedCallback)

    // IValueSource: a reference value that is null is no value.
    bool get_HasValue() override
    {
        if constexpr (ScriptRuntime::IsRef<Value>::value)
            return !get_Value().IsNull();
        else
            return true;
    }
    bool get_IsUpdated() override { return isUpdated; }

    // Hooks of the game's nodes.
    virtual void OnSourcesMissing() {}
    virtual Value Compute() { ValueNodeSupport::ThrowNotImplemented(); }
    // Recomputes now (and drops a queued update): the default value while a dependency has no value.
    // A Compute that raises is logged with this node as context, and the value stays.
    virtual void Update()
    {
        if (!scheduledUpdate.IsNull())
        {
            RefreshScheduler::Cancel(scheduledUpdate);
            scheduledUpdate = Ref<RefreshHandle>();
        }
        Value result{};
        try
        {
            ChangeContextScope restore;
            ChangeContext::Current = Ref<ChangePredicate>();
            if (AreDependenciesReady())
                result = Compute();
            else
                OnSourcesMissing();
        }
        catch (const ScriptRuntime::ManagedException& exception)
        {
            QuarnEngine::Debug::LogException(exception.GetRef(), Ref<QuarnEngine::Object>(this));
            return;
        }
        SetValue(result);
    }
    virtual void OnValueChanged(Value oldValue, Value newValue)
    {
        if (Ref<ValueChangedCallback> listeners = ValueChanged.LoadAtomic(); !listeners.IsNull())
            listeners->Invoke(oldValue, newValue);
    }
    virtual bool ValuesEqual(Value a, Value b)
    {
        return System::Collections::Generic::EqualityComparer<T>::get_Default()->Equals(a, b);
    }

    Value get_CurrentValue() { return currentValue; }
    void set_CurrentValue(Value value)
    {
        if (!ValuesEqual(value, currentValue))
            currentValue = value;
    }
    Value get_PreviousValue() { return previousValue; }
    void set_PreviousValue(Value value) { previousValue = value; }
    bool get_CompareValues() { return compareValues; }
    void set_CompareValues(bool value) { compareValues = value; }

    // Publishes a new value: stored and announced now, committed at the end of the refresh phase.
    void SetValue(Value value)
    {
        if constexpr (ScriptRuntime::IsRef<Value>::value)
            if (value.IsNull() && currentValue.IsNull())
                return;
        if (compareValues && ValuesEqual(currentValue, value))
            return;
        if (isUpdated)
        {
            RequestUpdate(); // recomputed in the next phase, after this one's commit
            return;
        }
        previousValue = currentValue;
        RefreshScheduler::Schedule(commitCallback, 0, kLastOrder, kLastOrder);
        isUpdated = true;
        Value oldValue = currentValue;
        set_CurrentValue(value);
        OnValueChanged(oldValue, value);
        NotifyChanged();
    }
    // Queues one update in this pass (in the next phase while a new value waits for its commit).
    void RequestUpdate()
    {
        if (scheduledUpdate.IsNull())
            scheduledUpdate =
                RefreshScheduler::Schedule(updateCallback, isUpdated ? 1 : 0, get_hierarchyDepth(), level);
    }
    // Calls the callable with the value unless it is null.
    void WithValue(Ref<System::Action<Value>> callable)
    {
        if constexpr (ScriptRuntime::IsRef<Value>::value)
            if (get_Value().IsNull())
                return;
        callable->Invoke(get_Value());
    }

    // ExtendedBehaviour's hooks.
    Ref<System::Object> OnInitialize() override
    {
        compareValues = !ValueNodeSupport::IsEnumerableType<T>();
        return ExtendedBehaviour::OnInitialize();
    }
    void OnActivate() override
    {
        ExtendedBehaviour::OnActivate();
        RequestUpdate();
    }
    void OnRefresh() override
    {
        ExtendedBehaviour::OnRefresh();
        Update();
    }
    // Listeners see the value go back to the default.
    void OnDeactivate() override
    {
        SetValue(Value{});
        OnSourcesMissing();
        ExtendedBehaviour::OnDeactivate();
    }

    Ref<ValueChangedCallback> ValueChanged;
    Ref<SimpleCallback> updateCallback;
    Ref<SimpleCallback> commitCallback;
    Ref<RefreshHandle> scheduledUpdate;
    Value currentValue{};
    bool isUpdated = false;
    Value previousValue{};
    bool compareValues = false;

private:
    // The commit's order values: after every other entry of its phase.
    static constexpr int32_t kLastOrder = std::numeric_limits<int32_t>::max();

    void RunScheduledUpdate()
    {
        scheduledUpdate = Ref<RefreshHandle>();
        Update();
    }
    void Commit()
    {
        previousValue = currentValue;
        isUpdated = false;
    }
};

extern template class ValueNode<bool>;
extern template class ValueNode<int32_t>;
extern template class ValueNode<System::Object>;
} // namespace Ostrevan

#include "Libraries/StandardScripts/Generated/Values/ValueNode.h" // the class templates' descriptions
