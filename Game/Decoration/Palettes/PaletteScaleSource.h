#pragma once
// PaletteScaleSource: marks the ancestor whose scale a PaletteSpriteSelector with useParentScale matches. Main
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
// Marks the ancestor whose scale a selector with useParentScale matches.
class PaletteScaleSource final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(PaletteScaleSource, QuarnEngine::MonoBehaviour)
};
} // namespace Brenvik
