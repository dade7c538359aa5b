#pragma once
// MenuState: the menus' state: whether a scene exit waits for the permission of its gate
// (SceneTargetLoader reads it). Scene data. Main thread.
#include "ScriptAPI/MonoBehaviour.h"

namespace Brenvik
{
class MenuState final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(MenuState, QuarnEngine::MonoBehaviour)

public:
    bool loadNeedsPermit = false;
};
} // namespace Brenvik
