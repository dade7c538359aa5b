#pragma once
// Pickable: a scene object the player can pick. SetPicked stores whether it holds the pick and raises
// SelectionChanged when that changes; the session's selection calls it as the pick moves. Main thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"

namespace Brenvik
{
class Pickable : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(Pickable, Ostrevan::ExtendedBehaviour)

public:
    bool get_IsPicked() { return picked; }
    void SetPicked(bool value)
    {
        if (picked == value)
            return;
        picked = value;
        if (ScriptRuntime::Ref<System::Action<>> handlers = SelectionChanged)
            handlers->Invoke();
    }

    SCRIPT_EVENT(SelectionChanged, System::Action<>)
    bool picked = false;
};
} // namespace Brenvik
