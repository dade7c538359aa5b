#pragma once
// Makers of continuous events: a factory, registered with the manager under a collector name, makes
// a fresh collector and the typed event data over it for every event configured with that name.
// Native functions (unsigned and signed 64-bit) and script delegates (float, double, int) have their
// factory; a script-type maker turns a delegate of one of those types into a factory, rebinds its
// collectors and passes a script array of thresholds on. Main thread.
#include "Modules/QuarnAnalytics/ContinuousEvent/EventData.h"
#include "Runtime/Scripting/Backend/ScriptingArray.h"

#include <map>

namespace QuarnEngine::Analytics::ContinuousEvent
{
class Factory : public RefCount
{
public:
    // A new event data holding its first reference, owned by the caller.
    virtual EventData* Create(const core::string& collectorName) = 0;
};

template <class T> class FactoryForFunctorT final : public Factory
{
public:
    using Function = T (*)();
    explicit FactoryForFunctorT(Function function) : m_Function(function) {}

    EventData* Create(const core::string&) override
    {
        CollectorFunctorT<T>* collector = QUARN_NEW_ARGS(CollectorFunctorT<T>, kMemDefault, m_Function);
        EventDataT<T>* data = QUARN_NEW_ARGS(EventDataT<T>, kMemDefault, collector);
        collector->Release();
        return data;
    }

private:
    Function m_Function;
};

template <class T> class FactoryForScriptingObjectT final : public Factory
{
public:
    using CollectorType = CollectorScriptingObjectT<T>;

    explicit FactoryForScriptingObjectT(ScriptingObjectPtr delegate) { m_ScriptObject.AcquireStrong(delegate); }
    ~FactoryForScriptingObjectT() override
    {
        for (auto& entry : m_Collectors)
            entry.second->Release();
        m_ScriptObject.Release();
    }

    // The first collector made under a name stays in the map; later ones live in their event only.
    EventData* Create(const core::string& collectorName) override
    {
        CollectorType* collector = QUARN_NEW_ARGS(CollectorType, kMemDefault, m_ScriptObject.Resolve());
        const bool stored = m_Collectors.emplace(collectorName, collector).second;
        EventDataT<T>* data = QUARN_NEW_ARGS(EventDataT<T>, kMemDefault, collector);
        if (!stored)
            collector->Release();
        return data;
    }

    void SetDelegate(ScriptingObjectPtr delegate)
    {
        m_ScriptObject.Release();
        m_ScriptObject.AcquireStrong(delegate);
    }
    ScriptingObjectPtr GetDelegate() const { return m_ScriptObject.Resolve(); }
    std::map<core::string, CollectorType*>& GetCollectors() { return m_Collectors; }

private:
    ScriptingGCHandle m_ScriptObject;
    std::map<core::string, CollectorType*> m_Collectors; // one reference each
};

class ScriptingObjectTypeToFactory : public RefCount
{
public:
    virtual Factory* CreateFactory(ScriptingObjectPtr delegate) = 0;
    // The factory must be the one this maker created.
    virtual void UpdateFactory(Factory& factory, const core::string& collectorName, ScriptingObjectPtr delegate) = 0;
    // The event data must be of this maker's value type.
    virtual void SetHistogramThresholds(EventData& data, int32_t count, ScriptingArrayPtr values) = 0;
};

template <class T> class ScriptingObjectTypeToFactoryT final : public ScriptingObjectTypeToFactory
{
public:
    Factory* CreateFactory(ScriptingObjectPtr delegate) override
    {
        return QUARN_NEW_ARGS(FactoryForScriptingObjectT<T>, kMemDefault, delegate);
    }

    // New events get the new delegate; the collectors stored under the name are rebound to it.
    void UpdateFactory(Factory& factory, const core::string& collectorName, ScriptingObjectPtr delegate) override
    {
        auto& typed = static_cast<FactoryForScriptingObjectT<T>&>(factory);
        typed.SetDelegate(delegate);
        const auto entry = typed.GetCollectors().find(collectorName);
        if (entry != typed.GetCollectors().end())
            entry->second->Bind(delegate);
    }

    void SetHistogramThresholds(EventData& data, int32_t count, ScriptingArrayPtr values) override
    {
        const int32_t available = ScriptingArrayLength(values);
        const int32_t used = count < available ? count : available;
        dynamic_array<T> copy(kMemTempAlloc);
        for (int32_t i = 0; i < used; ++i)
            copy.push_back(*static_cast<const T*>(ScriptingArrayGetElementAddress(values, sizeof(T), i)));
        static_cast<EventDataT<T>&>(data).SetHistogramThresholds(used, copy.data());
    }
};
} // namespace QuarnEngine::Analytics::ContinuousEvent
