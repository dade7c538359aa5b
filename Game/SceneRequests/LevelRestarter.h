#pragma once
// LevelRestarter: starts the game again from its first scene. On an object of its own it waits the delay in
// real time (a delay of 0: one frame), destroys every game object but its own and those under a root named
// kKeptRoot, sets the time scale back to 1, waits a frame and loads scene 0. Main thread.
#include "Game/SceneRequests/RealtimeWait.h"
#include "Libraries/Diagnostics/DebugGui/DebugGuiLayout.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/Core/TextAsset.h"
#include "StandIns/ScriptRuntime/List.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class LevelRestarter final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(LevelRestarter, Ostrevan::ExtendedBehaviour)

public:
    // Objects under a root of this name outlive the teardown (the scene load decides their fate).
    SCRIPT_HIDDEN static constexpr const char* kKeptRoot = "Persistent";
    SCRIPT_HIDDEN static constexpr const char* kKeptPrefix = "Restart keeps ";
    SCRIPT_HIDDEN static constexpr const char* kKeptSuffix = " through the teardown";
    SCRIPT_HIDDEN static constexpr int32_t kFirstScene = 0;

    Ref<Ostrevan::RoutineHandle> RestartAfter(float delay);
    static Ref<RealtimeWait> WaitRealtime(float seconds);

private:
    Ref<System::Collections::IEnumerator> Restart(float delay);
};
} // namespace Brenvik
