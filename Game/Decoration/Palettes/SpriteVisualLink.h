#pragma once
// SpriteVisualLink: names the child that carries a palette prefab's visuals, its sprite and SpriteSize. Main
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
using ScriptRuntime::Ref;

// Names the object under which a prefab's sprite and SpriteSize sit.
class SpriteVisualLink final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(SpriteVisualLink, QuarnEngine::MonoBehaviour)

public:
    // The visual the prefab's link names; the prefab itself without a link or with an empty one.
    static Ref<QuarnEngine::GameObject> VisualOf(Ref<QuarnEngine::GameObject> prefab);

    Ref<QuarnEngine::GameObject> visual;
};
} // namespace Brenvik
