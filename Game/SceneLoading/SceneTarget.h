#pragma once
// Which of two destinations a scene exit leads to, and who chooses it. SceneTarget holds the choice
// (1 or 2; any other value: none), with the value it had before its last change; both start at 3.
// SceneTargetSetter writes its target into the scene's SceneTarget whenever it is enabled, so the last
// one enabled wins. Main thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

// The two destinations; SceneTarget starts at kNoDestination.
namespace SceneDestinations
{
constexpr int32_t kMenu = 1;
constexpr int32_t kMain = 2;
constexpr int32_t kNoDestination = 3;
} // namespace SceneDestinations

class SceneTarget final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(SceneTarget, QuarnEngine::MonoBehaviour)

public:
    int32_t get_Current() { return current; }
    // Nothing when unchanged; else Previous takes the old value. Nobody is notified.
    void set_Current(int32_t value);
    int32_t get_Previous() { return previous; }

private:
    int32_t current = SceneDestinations::kNoDestination;
    int32_t previous = SceneDestinations::kNoDestination;
};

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
