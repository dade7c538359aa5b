/*
 * Entering the state copies enable to the renderer beside the animator, which is looked up afresh
 * on each entry.
 */
#include "Game/SceneComponents/StateRendererSwitch.h"

#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Renderer.h"
#include "ScriptAPI/Core/Transform.h"

namespace Brenvik
{
using QuarnEngine::Quaternion;
using QuarnEngine::Vector3;

void StateRendererSwitch::OnStateEnter(Ref<QuarnEngine::Animator> animator, QuarnEngine::AnimatorStateInfo, int32_t)
{
    Ref<QuarnEngine::Renderer> renderer = animator->get_gameObject()->GetComponent<QuarnEngine::Renderer>();
    // Without a renderer on the object the entry passes silently, with no error logged.
    if (renderer)
        renderer->set_enabled(enable);
}
} // namespace Brenvik
