#pragma once
// MenuState: the menus' state: whether a scene exit waits for the permission of its gate
// (SceneTargetLoader reads it), and whether the menus hold back prompts (the service prompt gate reads
// it). Scene data. Main thread.
#include "ScriptAPI/Core/MonoBehaviour.h"

namespace Brenvik
{
class MenuState final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(MenuState, QuarnEngine::MonoBehaviour)

public:
    bool loadNeedsPermit = false;
    bool holdPrompts = false;
};
} // namespace Brenvik
