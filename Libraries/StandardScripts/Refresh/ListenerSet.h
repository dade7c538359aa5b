#pragma once
// A change source for code that is not a behaviour: change listeners (the callables behaviours accept)
// switched on by Add and off by Remove, so removing never changes the set's structure, and called with
// the changed object by Invoke in the order first added. Invoke calls the listeners enabled when it
// starts: one added or removed meanwhile counts from the next Invoke. Every listener ever added keeps an
// entry, so a set that sees many different listeners grows. Main thread.
#include "Libraries/StandardScripts/Refresh/ChangeInterfaces.h"
#include "StandIns/ScriptRuntime/Dictionary.h"

#include <cstdint>

namespace Ostrevan
{
class ListenerSet : public System::Object, public IChangeSource
{
    SCRIPT_CLASS(ListenerSet, System::Object)

public:
    void Ctor();

    void Add(ScriptRuntime::Ref<ChangeCallback> listener);
    void Remove(ScriptRuntime::Ref<ChangeCallback> listener);
    void Invoke(ScriptRuntime::Ref<IChangeSource> changed);
    int32_t get_Level() override { return Level; }
    void set_Level(int32_t value) { Level = value; }

    // IChangeSource.
    void AddChangeListener(ScriptRuntime::Ref<ChangeCallback> listener) override { Add(listener); }
    void RemoveChangeListener(ScriptRuntime::Ref<ChangeCallback> listener) override { Remove(listener); }

    ScriptRuntime::Ref<System::Collections::Generic::Dictionary<ChangeCallback, bool>> listeners;
    int32_t Level = 0;

private:
    // The listeners one Invoke calls; kept for the next one unless an Invoke runs inside another.
    ScriptRuntime::Ref<System::Collections::Generic::List<ChangeCallback>> m_Walk;
};
} // namespace Ostrevan
