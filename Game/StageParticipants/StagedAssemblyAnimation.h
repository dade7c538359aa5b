#pragma once
// StagedAssemblyAnimation: the stage participant that assembles an object from its children. A child
// named "<anything>-<group>-<direction>" (or with ':' separators) is a piece of that group moving along
// one of the six direction words (up, down, left, right, forward, back: the object's axes without its
// own rotation; another word: it stays in place). Into a state, groups 0 to the highest fly in one after
// the other, groupDelay apart (missing groups cost no wait), each piece from its start along the
// vertical curve (up and down pieces) or the horizontal one, pieceStagger of curve time behind the one
// before; negative groups are placed but never animated. A child with a group that is no integer ends
// the initialisation with FormatException, the pieces before it kept. Main thread.
#include "Game/StageParticipants/AssemblyPiece.h"
#include "Game/StageParticipants/StageParticipant.h"
#include "ScriptAPI/Core/Quaternion.h"
#include "ScriptAPI/Core/Transform.h"

#include <cstdint>

namespace Brenvik
{
class StagedAssemblyAnimation final : public StageParticipant
{
    SCRIPT_CLASS(StagedAssemblyAnimation, StageParticipant)

public:
    using PieceList = System::Collections::Generic::List<AssemblyPiece>;
    // The child-name words of the six directions, in the order they are tested.
    SCRIPT_HIDDEN static constexpr const char* kDirectionWords[6] = {"up", "down", "left", "right", "forward", "back"};
    SCRIPT_HIDDEN static constexpr float kFinalPause = 0.1f; // seconds after the last curve ends

    Ref<System::Object> OnInitialize() override;
    Ref<System::Collections::IEnumerable> CreateStateRoutine(int32_t state) override;
    void PrepareState(int32_t state) override;
    void PlaceAtTargets(int32_t state) override;
    void RestoreInitialPlacement() override;
    void StopRoutines() override;

    void RegisterChildren(Ref<QuarnEngine::Transform> parent, int32_t depth);
    void RegisterPiece(Ref<QuarnEngine::Transform> child, int32_t depth);
    void PlaceAtStart(Ref<AssemblyPiece> piece, int32_t state);
    void SetPieceProgress(Ref<AssemblyPiece> piece, float t);

    float groupDelay = 0.0f;   // seconds between the starts of two groups
    float pieceStagger = 0.0f; // curve time each piece lags behind the one before
    Ref<System::Collections::Generic::Dictionary<int32_t, PieceList>> groups;
    Ref<System::Collections::Generic::Dictionary<int32_t, Ostrevan::RoutineHandle>> groupRoutines;
    int32_t maxGroup = 0;
    bool finished = false;
    QuarnEngine::Vector3 upAxis{};
    QuarnEngine::Vector3 rightAxis{};
    QuarnEngine::Vector3 forwardAxis{};

private:
    Ref<System::Collections::IEnumerator> InitializeSteps();
    Ref<System::Collections::IEnumerable> StateRoutine(int32_t state);
    Ref<System::Collections::IEnumerable> AnimateGroup(int32_t group, Ref<PieceList> pieces);
    // Every piece of groups 0 to maxGroup at its target.
    void CompleteGroups();
    // Every piece, parents before their descendants.
    Ref<PieceList> PiecesByDepth();
};
} // namespace Brenvik
