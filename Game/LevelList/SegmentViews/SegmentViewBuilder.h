#pragma once
// SegmentViewBuilder: the current level's bridge segments as scene objects: the bridge saved in the
// current level's automatic design slot (none without one). At every change of the level source that has
// such data it destroys every child of the parent (its own transform without one) and, in one
// initialisation batch, gives each segment a copy of the prefab of each entry of its kind (the last copy
// bound to it) and each distinct end point one marker. A kind without an entry, or a copy without a
// segment view, raises NullReferenceException there: the rebuild stops, the batch still closes. Main thread.
#include "Game/LevelList/SegmentViews/SegmentPrefabEntry.h"
#include "Libraries/LevelModel/Messages/PackedSegment.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/Core/GameObject.h"
#include "StandIns/ScriptRuntime/HashSet.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class LevelSource;

class SegmentViewBuilder final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(SegmentViewBuilder, Ostrevan::ExtendedBehaviour)

public:
    // The segment mode whose entries take prefabForVariant1.
    static constexpr int32_t kVariantOne = 1;
    // The markers' depth.
    static constexpr float kEndpointZ = 0.5f;

    void Ctor();
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;
    // Per segment: prefabForVariant1 for mode kVariantOne, else prefabOtherwise.
    void Rebuild(Ref<System::Collections::Generic::List<KolvaneProtocolBuffersModel::PackedSegment>> segments);
    // A marker at the position (z kEndpointZ) unless one stands at its x and y (compared exactly).
    void PlaceEndpoint(QuarnEngine::Vector3 position);
    // The current level's segments, or null without a level or a saved automatic design.
    Ref<System::Collections::Generic::List<KolvaneProtocolBuffersModel::PackedSegment>> CurrentSegments();

    Ref<QuarnEngine::GameObject> endpointPrefab;
    Ref<System::Array<SegmentPrefabEntry>> segmentPrefabs;
    Ref<LevelSource> levelSource;
    Ref<QuarnEngine::Transform> parent;
    Ref<System::Collections::Generic::HashSet<QuarnEngine::Vector2>> placedEndpoints;

private:
    Ref<QuarnEngine::Transform> Parent();
    void BuildSegment(const Ref<KolvaneProtocolBuffersModel::PackedSegment>& segment);
};
} // namespace Brenvik
