#pragma once
// A marker that other code finds by type, with a flag set in the scene. Main thread.
#include "ScriptAPI/Core/MonoBehaviour.h"

namespace Brenvik
{
class FlagMarker final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(FlagMarker, QuarnEngine::MonoBehaviour)

public:
    bool flag = true;
};
} // namespace Brenvik
