#pragma once
// SceneTarget: which of two destinations a scene exit leads to. It holds the choice (1 or 2; any other
// value: none), with the value it had before its last change; both start at 3. SceneTargetSetter
// writes it. Main thread.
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
} // namespace Brenvik
