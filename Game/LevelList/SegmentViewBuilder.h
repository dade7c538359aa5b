#pragma once
// SegmentViewBuilder: the current level's bridge segments as scene objects. The level's data is the
// bridge saved in the current level's automatic design slot (none without one). At every change of the
// level source that has data it rebuilds: every child of the parent (its own transform without one) is
// destroyed at once; in one initialisation batch each segment gets a copy of the prefab of each entry of
// its kind (prefabForVariant1 for mode 1, else prefabOtherwise; the last copy is bound), its segment
// view is given the segment, and each distinct end point (x and y compared exactly) one marker at the
// point (z 0.5). A segment kind without an entry, or a copy without a segment view, raises
// NullReferenceException there: the rebuild stops at that segment and the batch still closes. Main
// thread.
#include "Libraries/LevelModel/Messages/PackedSegment.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "Libraries/StandardScripts/Models/ModelView.h"
#include "ScriptAPI/Core/GameObject.h"
#include "StandIns/ScriptRuntime/HashSet.h"

#include <cstdint>

namespace Brenvik
{
class LevelSource;

class SegmentView : public Ostrevan::ModelView<KolvaneProtocolBuffersModel::PackedSegment>
{
    SCRIPT_CLASS(SegmentView, Ostrevan::ModelView<KolvaneProtocolBuffersModel::PackedSegment>)
};

class SCRIPT_ATTR(Serializable) SegmentPrefabEntry final : public System::Object
{
    SCRIPT_CLASS(SegmentPrefabEntry, System::Object)

public:
    int32_t kind = 0;
    Ref<QuarnEngine::GameObject> prefabForVariant1;
    Ref<QuarnEngine::GameObject> prefabOtherwise;
};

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
    void Rebuild(Ref<System::Collections::Generic::List<KolvaneProtocolBuffersModel::PackedSegment>> segments);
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
