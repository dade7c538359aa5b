#pragma once
// PlacementSnapper: where a dragged editor object may snap. The surface snap takes the nearest edge of a
// terrain chain within 1.5 units of the pointer (an object keeps the edge it took last when another is
// as near; on a tie between colliders the later wins); the holder snap takes the nearest top edge of a
// free holder's box that accepts the object, and succeeds only when that edge is wider than asked. Both
// look only at the colliders overlapping the 1.5 circle whose categories hold every bit of
// categoryMask; the pointer enters through the snapper's own transform. One hit list serves every
// query. One a level; main thread.
#include "Game/LevelEditor/Placement/SnapChoice.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/Core/Vector2.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;
class ElementHolder;
class FarseerCollider;
class FarseerWorld;
class LevelEditorObject;

struct SnapCandidate
{
    SCRIPT_STRUCT(SnapCandidate)

    // float.MaxValue while nothing was found.
    float distance;
    QuarnEngine::Vector2 start;
    QuarnEngine::Vector2 end;
    QuarnEngine::Vector2 closestPoint;
    Ref<FarseerCollider> collider;
    int32_t edgeIndex;
};

class PlacementSnapper final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(PlacementSnapper, Ostrevan::ExtendedBehaviour)

public:
    static constexpr float kSearchRadius = 1.5f;

    bool IsSingletonObject() override { return true; }
    void Ctor();
    Ref<System::Object> OnInitialize() override;
    bool FindSurfaceSnap(Ref<LevelEditorObject> object, ScriptRuntime::Out<float> angle,
                         ScriptRuntime::Out<SnapCandidate> candidate, float x, float y);
    bool FindHolderSnap(ScriptRuntime::Out<float> angle, ScriptRuntime::Out<QuarnEngine::Vector2> midpoint,
                        ScriptRuntime::Out<SnapCandidate> candidate, ScriptRuntime::Out<Ref<ElementHolder>> holder,
                        Ref<LevelEditorObject> object, float x, float y, float minWidth);
    Ref<ElementHolder> FindHolder(Ref<LevelEditorObject> object, float x, float y);

    int32_t categoryMask = 0;
    Ref<System::Collections::Generic::List<FarseerCollider>> hits;
    Ref<System::Collections::Generic::Dictionary<LevelEditorObject, SnapChoice>> lastSnaps;
    Ref<FarseerWorld> physicsQuery;

private:
    SCRIPT_HIDDEN static SnapCandidate NoCandidate();
    SCRIPT_HIDDEN QuarnEngine::Vector2 LocalPoint(float x, float y);
    SCRIPT_HIDDEN void QueryAround(QuarnEngine::Vector2 point);
    SCRIPT_HIDDEN bool TakesPart(const Ref<FarseerCollider>& collider);
    SCRIPT_HIDDEN Ref<ElementHolder> SearchHolders(const Ref<LevelEditorObject>& object, QuarnEngine::Vector2 point,
                                                   SnapCandidate& candidate);
};
} // namespace Brenvik
