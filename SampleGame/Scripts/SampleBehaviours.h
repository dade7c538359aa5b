#pragma once
// The sample game's behaviours ("SampleGame.dll"): the script components of the sample scene that
// Tools/PlayerDataBuilder writes and `scripts/run` plays. One moves objects, one reacts to touches,
// one records its own life cycle. Each answers RunSummary() with a line of what it did, which the
// player prints when a run of a fixed number of frames ends. The registration is generated from this
// header (SampleGameScripts.cpp beside the other script registrations). Main thread.
#include "ScriptAPI/MonoBehaviour.h"
#include "ScriptAPI/Transform.h"
#include "ScriptAPI/Vector2.h"
#include "ScriptAPI/Vector3.h"

#include <cstdint>

namespace SampleGame
{
using ScriptRuntime::Ref;

// Slides its targets along `velocity` (units per second) every frame, and turns them back once they
// travelled `range` units from where they started.
class Mover : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(Mover, QuarnEngine::MonoBehaviour)

public:
    void Update();
    Ref<System::String> RunSummary();

    QuarnEngine::Vector3 velocity{};
    float range = 0.0f;
    Ref<System::Array<QuarnEngine::Transform>> targets;

private:
    int32_t m_Steps = 0;
    int32_t m_Turns = 0;
    float m_Travelled = 0.0f; // along velocity since the last turn
};

// Counts the touches that begin and end; each touch that ends switches `toggled` (a behaviour, the
// mover in the sample) off or on. Remembers where the last touch began.
class TouchReactor : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(TouchReactor, QuarnEngine::MonoBehaviour)

public:
    void Update();
    Ref<System::String> RunSummary();

    Ref<QuarnEngine::Behaviour> toggled;

private:
    int32_t m_Presses = 0;
    int32_t m_Releases = 0;
    int32_t m_Toggles = 0;
    QuarnEngine::Vector2 m_LastPress{};
};

// Records which life-cycle callbacks reached it, in order, with `label` naming it.
class LifecycleLogger : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(LifecycleLogger, QuarnEngine::MonoBehaviour)

public:
    Ref<System::String> RunSummary();

    Ref<System::String> label;

private:
    void Awake() { Record("Awake"); }
    void OnEnable() { Record("OnEnable"); }
    void Start() { Record("Start"); }
    void Update() { ++m_Updates; }
    void OnApplicationQuit() { Record("OnApplicationQuit"); }
    void OnDisable() { Record("OnDisable"); }
    void OnDestroy() { Record("OnDestroy"); }
    SCRIPT_HIDDEN void Record(const char* callback);

    Ref<System::String> m_Events; // "Awake OnEnable Start ..."
    int32_t m_Updates = 0;
};

// Registers the module "SampleGame.dll"; after the engine's core module.
void RegisterSampleGameScripts();
} // namespace SampleGame
