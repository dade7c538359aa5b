#pragma once
// LevelData: the level component of a level scene. It holds the level's model offset, the shift
// (in model units) applied to a bridge model made before the level's origin moved. Main thread only.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/Core/Vector2.h"

namespace Brenvik
{
class LevelData final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(LevelData, Ostrevan::ExtendedBehaviour)

public:
    // One a scene: the bridge controller finds it by its type.
    bool IsSingletonObject() override { return true; }
    QuarnEngine::Vector2 get_ModelOffset() { return modelOffset; }
    void set_ModelOffset(QuarnEngine::Vector2 value) { modelOffset = value; }

    QuarnEngine::Vector2 modelOffset{};
};
} // namespace Brenvik
