#pragma once
// LevelRoot: the scene's level root; its object holds the level's content. Found once in the scene and
// kept (Find; a destroyed root is searched for again). Built, class-wide, is raised (RaiseBuilt) once
// the level's content has been built. Main thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "StandIns/ScriptRuntime/ScriptEvent.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class LevelRoot final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(LevelRoot, Ostrevan::ExtendedBehaviour)

public:
    // Null when the scene has none.
    static Ref<LevelRoot> Find();
    SCRIPT_STATIC_EVENT_ON(Built, built, System::Action<>)
    static void RaiseBuilt();

    static inline Ref<LevelRoot> s_Instance;
    static inline Ref<System::Action<>> built;
};
} // namespace Brenvik
