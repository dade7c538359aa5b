#pragma once
// PathOutlineCollider: the chain collider of a PolylinePath's outline moved sideways by `offset`
// (positive: to the left of the path's direction). Rebuild hands the working points to the
// FarseerChainCollider on the same object (added when missing), offset in place when the game is not
// playing or the level is stopped (the state in which paths are edited); RebuildFromPath first copies
// the path's points. Path changes rebuild only while the level is stopped. Fewer than two points keep
// the collider as it was. Main thread.
#include "Game/LevelData/PolylinePath.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/Physics2D/PhysicsMaterial2D.h"

namespace Brenvik
{
class FarseerChainCollider;
class StateBroadcaster;

class PathOutlineCollider final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(PathOutlineCollider, Ostrevan::ExtendedBehaviour)

public:
    void Ctor();
    Ref<System::Object> OnInitialize() override;
    void OnDestroy();
    void Start();
    void Rebuild();
    void RebuildFromPath();
    void OnPathChanged();
    // b - a turned by +90 degrees, normalised (the zero vector stays zero).
    static QuarnEngine::Vector2 SegmentNormal(QuarnEngine::Vector2 a, QuarnEngine::Vector2 b);

    Ref<System::Collections::Generic::List<QuarnEngine::Vector2>> points;
    float offset = 0.0f;
    bool closed = false;
    // Handed to the collider: whether it is a trigger, and its physics material.
    bool colliderFlag = false;
    Ref<QuarnEngine::PhysicsMaterial2D> colliderReference;
    Ref<FarseerChainCollider> collider;
    Ref<StateBroadcaster> stateSource;
    Ref<PolylinePath> path;

    SCRIPT_HIDDEN Ref<System::Collections::IEnumerator> InitializeSteps();
};
} // namespace Brenvik
