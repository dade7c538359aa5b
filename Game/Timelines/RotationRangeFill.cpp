/*
 * Finds its mover and image in a coroutine and then copies the mover's angle to the image at each
 * refresh.
 */
#include "Game/Timelines/RotationRangeFill.h"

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
Ref<System::Object> RotationRangeFill::OnInitialize()
{
    return Ref<System::Object>(Initialize());
}

Ref<System::Collections::IEnumerator> RotationRangeFill::Initialize()
{
    co_yield Ref<System::Object>(ResolveComponent<RotationMover>(this, rotationMover));
    image = GetComponent<QuarnEngine::UI::Image>();
}

void RotationRangeFill::OnRefresh()
{
    // A refresh can come before the coroutine has filled both references.
    if (!rotationMover || !image)
        return;
    image->set_fillClockwise(rotationMover->angle < 0);
    // Angle 90 fills 0.25; 720 gives 2, which the image reads back as 1.
    image->set_fillAmount(static_cast<float>(std::abs(rotationMover->angle)) / 360.0f);
}
} // namespace Brenvik
