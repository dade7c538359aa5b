#pragma once
// The script components SceneSequencerBench runs: a sequenced step and a plain task whose work waits on
// the shared gate (a signal the benchmark completes, so every step finishes at once), and a behaviour
// with an empty Update. The module "SceneSequencerBench.dll" is generated from this header
// (Generated/SceneSequencerBench.cpp).
#include "Game/LevelPresentation/SequencedBehaviour.h"
#include "Libraries/StandardScripts/Routines/AwaitableGroups.h"
#include "ScriptAPI/MonoBehaviour.h"

namespace SceneSequencerBench
{
using ScriptRuntime::Ref;

class GatedStep final : public Brenvik::SequencedBehaviour
{
    SCRIPT_CLASS(GatedStep, Brenvik::SequencedBehaviour)

public:
    Ref<System::Collections::IEnumerator> RunRoutine(int32_t argument) override;

    static inline Ref<Ostrevan::Signal> s_Gate;
};

// The same work, started directly (the peer's steps, which no sequencer awaits).
class GatedTask final : public Ostrevan::TaskBehaviour
{
    SCRIPT_CLASS(GatedTask, Ostrevan::TaskBehaviour)

public:
    Ref<System::Collections::IEnumerator> RunRoutine(int32_t argument) override;
};

class PlainUpdater final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(PlainUpdater, QuarnEngine::MonoBehaviour)

public:
    void Update() {}
};

// The module "SceneSequencerBench.dll"; once, after the game's module.
void RegisterSceneSequencerBenchScripts();
} // namespace SceneSequencerBench
