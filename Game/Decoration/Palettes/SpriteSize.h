#pragma once
// SpriteSize: a palette prefab's nominal size (absolute values), which a PaletteSpriteSelector matches against
// its object's scale. Main thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Quaternion.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/Core/Vector2.h"

#include <cstdint>

namespace Brenvik
{
using QuarnEngine::Vector2;
using ScriptRuntime::Ref;

// A prefab's nominal size (absolute values).
class SpriteSize final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(SpriteSize, Ostrevan::ExtendedBehaviour)

public:
    void Ctor();
    // (|x|, |y|): a mirrored sprite keeps its size.
    Vector2 GetSize();
    // The size of the SpriteSize on the prefab's visual (SpriteVisualLink.VisualOf) or one of its
    // descendants, inactive ones too; (0, 0) without a prefab or a SpriteSize.
    static Vector2 OfPrefab(Ref<QuarnEngine::GameObject> prefab);

    Vector2 size{1.0f, 1.0f};
};
} // namespace Brenvik
