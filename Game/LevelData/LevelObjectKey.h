#pragma once
// LevelObjectKey: the prefab key of a level object (the last part of its record's path), kept on every
// object the level object loader spawns and on the palette's and the level editor's new instances; the level
// object capture writes it back into the record. Main thread.
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/MonoBehaviour.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class LevelObjectKey final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(LevelObjectKey, QuarnEngine::MonoBehaviour)

public:
    // The object's LevelObjectKey (added when it has none) holding key.
    static Ref<LevelObjectKey> Attach(Ref<QuarnEngine::GameObject> target, Ref<System::String> key)
    {
        Ref<LevelObjectKey> found = target->GetComponent<LevelObjectKey>();
        if (!found)
            found = target->AddComponent<LevelObjectKey>();
        found->key = key;
        return found;
    }

    Ref<System::String> key;
};
} // namespace Brenvik
