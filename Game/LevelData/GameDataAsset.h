#pragma once
// GameDataAsset: the base of the game's data assets (tables and settings kept as assets); it adds no
// operation to the engine's scriptable object, its subclasses add the fields. Main thread.
#include "ScriptAPI/Core/ScriptableObject.h"

namespace Brenvik
{
class GameDataAsset : public QuarnEngine::ScriptableObject
{
    SCRIPT_CLASS(GameDataAsset, QuarnEngine::ScriptableObject)

public:
    void Ctor() { QuarnEngine::ScriptableObject::Ctor(); }
};
} // namespace Brenvik
