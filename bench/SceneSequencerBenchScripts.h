#pragma once
// The script components SceneSequencerBench runs: a sequenced step and a plain task whose work waits,
// a frame at a time, for the shared gate to open (so every step finishes at once), and a behaviour with
// an empty Update. The module "SceneSequencerBench.dll" is generated from this header
// (Generated/SceneSequencerBench.cpp).
#include "Game/LevelLoading/SequencedBehaviour.h"
#include "ScriptAPI/Core/MonoBehaviour.h"

namespace SceneSequencerBench
{
using ScriptRuntime::Ref;

class GatedStep final : public Brenvik::SequencedBehaviour
{
    SCRIPT_CLASS(GatedStep, Brenvik::SequencedBehaviour)

public:
    Ref<System::Collections::IEnumerator> RunRoutine(int32_t argument) override;

    static inline bool s_GateOpen = false;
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
