#pragma once
// What StagedAssemblyAnimation remembers of one child it moves: the group the child travels with, the axis
// it travels along, where it sets off and where it lands (world space), and the local pose it was found
// in, so that a reset restores it. Main thread.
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
    int32_t depth = 0; // 1 for an immediate child of the animated object, 2 for a grandchild, and so on
};
} // namespace Brenvik
