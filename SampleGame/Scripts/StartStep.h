#pragma once
// StartStep: a step of the sample menu's second scene that its start sequence activates: it works for
// `frames` frames, then finishes, and says so in the log ("Start step <name> finished after <n> frames").
// Main thread.
#include "Game/LevelLoading/SequencedBehaviour.h"

#include <cstdint>

namespace SampleGame
{
using ScriptRuntime::Ref;

class StartStep final : public Brenvik::SequencedBehaviour
{
    SCRIPT_CLASS(StartStep, Brenvik::SequencedBehaviour)

public:
    Ref<System::Collections::IEnumerator> RunRoutine(int32_t argument) override;

    int32_t frames = 1;
};
} // namespace SampleGame
