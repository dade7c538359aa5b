#pragma once
// SceneTargetSetter: writes its target into the scene's SceneTarget whenever it is enabled, so the last
// one enabled wins. Main thread.
#include "Game/SceneRequests/SceneTarget.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class SceneTargetSetter final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(SceneTargetSetter, Ostrevan::ExtendedBehaviour)

public:
    void OnEnable();

    // Scene data.
    int32_t target = 0;
    Ref<SceneTarget> sceneTarget;
};
} // namespace Brenvik
