#pragma once
// LevelObjectKey: the prefab key of a level object (the last part of its record's path), kept on every
// object the level object loader spawns and on the palette's new instances; the level editor's capture
// writes it back into the record. Main thread.
#include "ScriptAPI/MonoBehaviour.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class LevelObjectKey final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(LevelObjectKey, QuarnEngine::MonoBehaviour)

public:
    Ref<System::String> key;
};
} // namespace Brenvik
