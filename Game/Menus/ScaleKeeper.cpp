/*
 * Reaches a world scale by correcting the local scale, since the world scale can only be read.
 * Start decides whether Update repeats the correction during play.
 */
#include "Game/Menus/ScaleKeeper.h"

#include "Game/LevelState/LevelSource.h"
#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Quaternion.h"
#include "ScriptAPI/Core/Transform.h"

namespace Brenvik
{
void ScaleKeeper::Start()
{
    if (applyOnStart)
        Apply();
    if (QuarnEngine::Application::get_isPlaying())
    {
        Ref<LevelSource> source = QuarnEngine::Object::FindObjectOfType<LevelSource>();
        // During play this overwrites any preset applyEveryFrame; without a LevelSource it becomes
        // false.
        applyEveryFrame = source && source->IsEditorLevel();
    }
}

void ScaleKeeper::Update()
{
    if (!QuarnEngine::Application::get_isPlaying() || applyEveryFrame)
        Apply();
}

void ScaleKeeper::Apply()
{
    Ref<QuarnEngine::Transform> transform = get_transform();
    // Only a target of zero on all three axes is skipped.
    if (keepScale && !(worldScale.x == 0.0f && worldScale.y == 0.0f && worldScale.z == 0.0f))
    {
        const QuarnEngine::Vector3 lossy = transform->get_lossyScale();
        const QuarnEngine::Vector3 local = transform->get_localScale();
        // With a parent scale of 2 and a local scale of 3, lossy is 6; a target of 1 gives 1 / 6 *
        // 3 = 0.5.
        transform->set_localScale(QuarnEngine::Vector3{worldScale.x / lossy.x * local.x, worldScale.y / lossy.y * local.y,
                                                       worldScale.z / lossy.z * local.z});
    }
    if (keepRotation)
        transform->set_rotation(QuarnEngine::Quaternion::Euler(worldEulerAngles.x, worldEulerAngles.y, worldEulerAngles.z));
}
} // namespace Brenvik
