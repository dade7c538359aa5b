#pragma once
// Starting the game again from its first scene. LevelRestarter (on an object of its own) waits the delay
// in real time (a delay of 0: one frame), destroys every game object but its own and those under a root
// named kKeptRoot, sets the time scale back to 1, waits a frame and loads scene 0. The reset triggers
// start one such restart each (0.5 s), a second call only logs. DebugLevelList draws its level files as
// developer GUI buttons; a pressed one becomes the pending level data and the game restarts with it.
// Main thread.
#include "Libraries/Diagnostics/DebugGui/DebugGuiLayout.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/Core/TextAsset.h"
#include "StandIns/ScriptRuntime/List.h"

#include <cstdint>

namespace Ostrevan
{
class RoutineHandle;
}

namespace Brenvik
{
using ScriptRuntime::Ref;

// Goes on while the real time since start-up is below its start, taken at the first advance, plus the
// duration.
class RealtimeWait final : public System::Object, public System::Collections::IEnumerator
{
    SCRIPT_CLASS(RealtimeWait, System::Object)

public:
    Ref<System::Object> GetCurrent() override { return {}; }
    bool MoveNext() override;
    void Reset() override { state = kNotStarted; }

    SCRIPT_HIDDEN static constexpr int32_t kNotStarted = 0;
    SCRIPT_HIDDEN static constexpr int32_t kWaiting = 1;

    int32_t state = kNotStarted;
    float duration = 0.0f;
    float startTime = 0.0f;
};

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

// The two differ only in the message they log when they start a restart.
class ResetTrigger : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(ResetTrigger, Ostrevan::ExtendedBehaviour)

public:
    SCRIPT_HIDDEN static constexpr float kRestartDelay = 0.5f;
    SCRIPT_HIDDEN static constexpr const char* kAlreadyText = "Reset already triggered";

    Ref<Ostrevan::RoutineHandle> Trigger();

    bool triggered = false;

protected:
    SCRIPT_HIDDEN virtual const char* StartText() { return "Reset triggered: restarting"; }

private:
    Ref<System::Collections::IEnumerator> Run();
};

class ResetTriggerAlt final : public ResetTrigger
{
    SCRIPT_CLASS(ResetTriggerAlt, ResetTrigger)

protected:
    SCRIPT_HIDDEN const char* StartText() override { return "Reset requested: restarting"; }
};

// The level file a restart hands to the next level scene's loader, taken once.
class PendingLevelData final : public System::Object
{
    SCRIPT_CLASS(PendingLevelData, System::Object)

public:
    static void Store(Ref<System::Array<uint8_t>> bytes) { pending = bytes; }
    // The stored bytes, the slot cleared.
    static Ref<System::Array<uint8_t>> Take();
    static bool get_HasLevel() { return static_cast<bool>(pending); }

    static inline Ref<System::Array<uint8_t>> pending;
};

class DebugLevelList final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(DebugLevelList, Ostrevan::ExtendedBehaviour)

public:
    SCRIPT_HIDDEN static constexpr float kGap = 5.0f;

    void Ctor();
    // One row per live entry (a button when clickable), then the gap; the cursor after them.
    OstrevanDiagnostics::DebugGuiLayout DrawList(bool clickable, OstrevanDiagnostics::DebugGuiLayout cursor);
    // Destroys every game object, then loads scene 0.
    static void ReloadWithLevel();

    Ref<System::Collections::Generic::List<QuarnEngine::TextAsset>> levels;
};
} // namespace Brenvik
