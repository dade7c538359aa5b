#pragma once
// One child transform that `StagedAssemblyAnimation` moves: its group, the direction it travels along, its start and
// target positions, and the local pose it had when the animation took it. Main thread.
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
    int32_t depth = 0; // the object's own children: 1
};
} // namespace Brenvik
