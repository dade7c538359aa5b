#pragma once
// The game's regular scene changes: LoadScene first runs the one-shot BeforeSceneLoad callback (which it
// clears, so a subscriber subscribes again in every scene, and a second load in the same frame finds
// none), then asks the engine to load the scene in single mode, asynchronously or at once. An exception
// from the callback leaves out the load and keeps the callback. Main thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class SceneLoadGate final : public System::Object
{
    SCRIPT_CLASS(SceneLoadGate, System::Object)

public:
    static void LoadScene(Ref<System::String> sceneName, bool async);

    SCRIPT_STATIC_EVENT_ON(BeforeSceneLoad, beforeSceneLoad, System::Action<>)

    static inline Ref<System::Action<>> beforeSceneLoad;
};
} // namespace Brenvik
