#pragma once
// A source of values and resets that scene components listen to (AnimatorValueFeedback plays an animator reaction to
// each). Main thread.
#include "Game/Camera/GameCamera.h"
#include "Game/LevelLoading/SceneStartSequencer.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "Libraries/StandardScripts/Singletons/SingletonMonoBehaviour.h"
#include "ScriptAPI/Animation/Animator.h"
#include "ScriptAPI/Animation/StateMachineBehaviour.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Quaternion.h"
#include "ScriptAPI/Core/Vector3.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class ValueEventSource final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(ValueEventSource, Ostrevan::ExtendedBehaviour)

public:
    void Report(float value)
    {
        if (Ref<System::Action<float>> handlers = ValueReported)
            handlers->Invoke(value);
    }
    void Reset()
    {
        if (Ref<System::Action<>> handlers = ResetReported)
            handlers->Invoke();
    }

    SCRIPT_EVENT(ValueReported, System::Action<float>)
    SCRIPT_EVENT(ResetReported, System::Action<>)
};
} // namespace Brenvik
