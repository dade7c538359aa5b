#pragma once
// PaletteEntry: one of a sprite palette's prefabs with its weight in the random choice among equally good ones.
// Main thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Quaternion.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/Core/Vector2.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class SCRIPT_ATTR(Serializable) PaletteEntry final : public System::Object
{
    SCRIPT_CLASS(PaletteEntry, System::Object)

public:
    void Ctor();

    Ref<QuarnEngine::GameObject> prefab;
    float weight = 1.0f;
};
} // namespace Brenvik
