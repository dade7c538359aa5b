#pragma once
// Keeps one object of each name among those carrying a guard: a guard that wakes while another live guard
// sits on an active object of the same name removes its own object at once, children and all, so the
// one that was there first survives (for objects kept across scene loads that a reloaded scene brings
// again). Main thread.
#include "ScriptAPI/Core/MonoBehaviour.h"

namespace Ostrevan
{
class UniqueNameGuard : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(UniqueNameGuard, QuarnEngine::MonoBehaviour)

public:
    // The check runs when the guard is first loaded, before any Start of its object.
    void Awake();
    // Another live guard whose object's name equals this one's (ordinal).
    bool IsDuplicateOf(ScriptRuntime::Ref<UniqueNameGuard> other);
};
} // namespace Ostrevan
