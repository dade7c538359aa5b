#pragma once
// StagedMoveAnimation: the stage participant that moves one transform into its recorded place: it
// starts displaced along its move direction (rotated per state) by the vertical distance when that
// direction is the object's up or down axis, else by the horizontal one, times the object's world x
// scale, and travels back along the vertical curve (a move direction with a y part) or the horizontal
// one, its progress clamped to [0, 1]. After arriving it pauses 0.2 / speed seconds before IsDone; an
// instant state is placed at once without the pause. Main thread.
#include "Game/StageParticipants/StageParticipant.h"
#include "ScriptAPI/Core/Quaternion.h"
#include "ScriptAPI/Core/Transform.h"

namespace Brenvik
{
class StagedMoveAnimation : public StageParticipant
{
    SCRIPT_CLASS(StagedMoveAnimation, StageParticipant)

public:
    SCRIPT_HIDDEN static constexpr float kArrivalPause = 0.2f; // curve time units, divided by speed

    Ref<System::Object> OnInitialize() override;
    void PrepareState(int32_t state) override;
    Ref<System::Collections::IEnumerable> CreateStateRoutine(int32_t state) override;
    void PlaceAtTargets(int32_t state) override;
    void RestoreInitialPlacement() override;

    void RecordPlacement();
    void PlaceAtStart(int32_t state);
    void SetProgress(float t);

    QuarnEngine::Vector3 moveDirection{};
    QuarnEngine::Vector3 worldMoveDirection{};
    Ref<QuarnEngine::Transform> target;
    QuarnEngine::Vector3 targetPosition{};
    QuarnEngine::Vector3 initialLocalPosition{};
    QuarnEngine::Quaternion initialLocalRotation{};
    QuarnEngine::Vector3 initialLocalScale{};
    QuarnEngine::Vector3 startPosition{};
    QuarnEngine::Vector3 upAxis{};

private:
    Ref<System::Collections::IEnumerator> InitializeSteps();
    Ref<System::Collections::IEnumerable> StateRoutine(int32_t state);
};
} // namespace Brenvik
