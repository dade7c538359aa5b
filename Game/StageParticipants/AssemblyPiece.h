#pragma once
// One child a staged assembly flies into place: the world positions it leaves from and lands at, the
// way it comes in, the group it moves with, and the local pose it had beforehand, which undoing puts
// back. The animation holds these so that replaying it finds no child by name again. Main thread.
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
    int32_t depth = 0; // levels below the assembly's root: a parent lands before its children
};
} // namespace Brenvik
