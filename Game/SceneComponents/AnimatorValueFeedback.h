#pragma once
// An animator reaction to each value and reset of a ValueEventSource. Main thread.
#include "Game/Camera/GameCamera.h"
#include "Game/LevelLoading/SceneStartSequencer.h"
#include "Game/SceneComponents/ValueEventSource.h"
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

class AnimatorValueFeedback final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(AnimatorValueFeedback, Ostrevan::ExtendedBehaviour)

public:
    Ref<System::Object> OnInitialize() override;
    void OnDestroy();
    // "Value" = value, "Level" = 0 while storedCount is below threshold, else threshold; trigger "React"
    // set and "Reset" reset. OnReset sets "Reset".
    void OnValue(float value);
    void OnReset();

    Ref<ValueEventSource> source;
    Ref<QuarnEngine::Animator> animator;
    int32_t threshold = 0;
    int32_t storedCount = 0;

    SCRIPT_HIDDEN static constexpr const char* kValueParameter = "Value";
    SCRIPT_HIDDEN static constexpr const char* kLevelParameter = "Level";
    SCRIPT_HIDDEN static constexpr const char* kReactTrigger = "React";
    SCRIPT_HIDDEN static constexpr const char* kResetTrigger = "Reset";
    SCRIPT_HIDDEN Ref<System::Collections::IEnumerator> InitializeSteps();
};
} // namespace Brenvik
