#pragma once
// A part of a decoration that `StagedAssemblyAnimation` flies into place: which wave it flies in, the axis it
// comes along, the world points it flies from and to, and the local pose it had at first, which a reset puts back.
// Main thread.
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
    int32_t depth = 0; // levels below the animated object; a direct child is 1
};
} // namespace Brenvik
