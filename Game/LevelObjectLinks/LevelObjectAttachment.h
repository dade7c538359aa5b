#pragma once
// LevelObjectAttachment: where other things connect to a level object: an offset from the object's
// position, turned into world space by the named transform's rotation and scale, or taken as it is when
// no transform is named. Scene data; main thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/Core/Vector3.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class LevelObjectAttachment final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(LevelObjectAttachment, Ostrevan::ExtendedBehaviour)

public:
    QuarnEngine::Vector3 GetWorldOffset() { return space ? space->TransformVector(offset) : offset; }

    QuarnEngine::Vector3 offset{};
    Ref<QuarnEngine::Transform> space;
};
} // namespace Brenvik
