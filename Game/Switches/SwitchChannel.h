#pragma once
// SwitchChannel: one numbered channel of the level's switch registry: the switch that registered for it
// last, the switch-driven objects listening to it as on-listeners (a press turns them on) and as
// off-listeners (a release or toggle turns them off), and its on state; the change listeners inherited
// from ChangeNotifier hear each change of the state with the channel. Main thread only.
#include "Libraries/StandardScripts/Models/ChangeNotifier.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;
class Switch;
class SwitchableObject;

class SwitchChannel final : public Ostrevan::ChangeNotifier
{
    SCRIPT_CLASS(SwitchChannel, Ostrevan::ChangeNotifier)

public:
    void Ctor(int32_t channelId);

    Ref<Switch> get_owner() { return owner; }
    void set_owner(Ref<Switch> value) { owner = value; }
    bool get_IsOn() { return isOn; }
    // Stores the state and tells the change listeners, only when it changes.
    void SetOn(bool value) { SetOnAndTell(value, nullptr); }
    // The same, leaving the listeners untold when their only one is idle, a listener the caller knows
    // does nothing now (null: none is). Whether the listeners were told (they may have changed anything).
    SCRIPT_HIDDEN bool SetOnAndTell(bool value, const Ostrevan::NotifierCallback* idle)
    {
        if (value == isOn)
            return false;
        isOn = value;
        if (idle != nullptr && listeners->Count() == 1 && (*listeners)[0].Get() == idle)
            return false;
        NotifyListeners();
        return true;
    }
    // Off (with a notification) when on.
    void Reset() { SetOn(false); }

    int32_t id = 0;
    Ref<Switch> owner;
    Ref<System::Collections::Generic::List<SwitchableObject>> onListeners;
    Ref<System::Collections::Generic::List<SwitchableObject>> offListeners;
    bool isOn = false;
};
} // namespace Brenvik
