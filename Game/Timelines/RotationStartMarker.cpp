/*
 * Looks up its mover once and then copies the mover's start angle to its own local rotation at
 * each refresh.
 */
#include "Game/Timelines/RotationStartMarker.h"

#include "Game/Timelines/RotationMover.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/Quaternion.h"
#include "ScriptAPI/Core/Transform.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Brenvik
{
Ref<System::Object> RotationStartMarker::OnInitialize()
{
    return Ref<System::Object>(ResolveComponent<RotationMover>(this, rotationMover));
}

void RotationStartMarker::OnRefresh()
{
    // Without a mover the marker keeps its rotation; the local rotation adds to whatever the
    // parent has.
    if (rotationMover)
        get_transform()->set_localRotation(
            QuarnEngine::Quaternion::Euler(0.0f, 0.0f, static_cast<float>(rotationMover->startAngle)));
}
} // namespace Brenvik
