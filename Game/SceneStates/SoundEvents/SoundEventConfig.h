#pragma once
// The shared configuration asset of the sound design of animation events: it holds the sound event sets. Main
// thread.
#include "Game/SceneStates/SoundEvents/SoundEventSet.h"
#include "ScriptAPI/Core/ScriptableObject.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class SoundEventConfig final : public QuarnEngine::ScriptableObject
{
    SCRIPT_CLASS(SoundEventConfig, QuarnEngine::ScriptableObject)

public:
    Ref<System::Array<SoundEventSet>> soundSets;
};
} // namespace Brenvik
