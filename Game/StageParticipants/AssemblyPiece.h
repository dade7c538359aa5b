#pragma once
// StagedAssemblyAnimation's bookkeeping for one moved child, kept so that an animation can be replayed
// or undone without reading the child's name again. Positions named start and target are in world
// space; the local pose is the one the child had before anything moved it. Main thread.
#include "Game/StageParticipants/StageParticipant.h"
#include "ScriptAPI/Core/Quaternion.h"
#include "ScriptAPI/Core/Transform.h"

#include <cstdint>

namespace Brenvik
{
class AssemblyPiece final : public System::Object
{
    SCRIPT_CLASS(AssemblyPiece, System::Object)

public:
    int32_t group = 0;
    QuarnEngine::Vector3 direction{};
    Ref<QuarnEngine::Transform> transform;
    QuarnEngine::Vector3 targetPosition{};
    QuarnEngine::Vector3 localPosition{};
    QuarnEngine::Quaternion localRotation{};
    QuarnEngine::Vector3 localScale{};
    QuarnEngine::Vector3 startPosition{};
    int32_t depth = 0; // orders the pieces shallow-first when they are placed, so parents land before children
};
} // namespace Brenvik
