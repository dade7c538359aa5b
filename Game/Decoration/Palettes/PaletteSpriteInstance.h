#pragma once
// PaletteSpriteInstance: marks a palette sprite's instance among a PaletteSpriteSelector's children. Main
// thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Quaternion.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/Core/Vector2.h"

#include <cstdint>

namespace Brenvik
{
// Marks a palette sprite's instance among a selector's children (an instance spawned by a placeholder
// is found through the placeholder first).
class PaletteSpriteInstance final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(PaletteSpriteInstance, QuarnEngine::MonoBehaviour)
};
} // namespace Brenvik
