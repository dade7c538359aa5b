/*
 * Turns the current level's saved segments into child objects and removes the previous ones first.
 * OnRefresh drives it: a change of the level source leads to CurrentSegments, and a list found
 * there goes through Rebuild to BuildSegment and PlaceEndpoint. The set placedEndpoints belongs to
 * one rebuild at a time and is what keeps shared joints from getting two markers. Ctor has to run
 * before any rebuild, since it creates that set.
 */
#include "Game/LevelList/SegmentViews/SegmentViewBuilder.h"

#include "Game/LevelCatalog/CatalogTexts.h"
#include "Game/LevelList/SegmentViews/SegmentView.h"
#include "Game/LevelState/LevelSource.h"
#include "Libraries/LevelModel/Messages/BridgeMessages.h"
#include "Libraries/LevelModel/Messages/SaveDataMessages.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Behaviours/InitializationBatch.h"
#include "Libraries/StandardScripts/Pooling/PoolExtensions.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "Libraries/StandardScripts/Utilities/VectorExtensions.h"

namespace Brenvik
{
using KolvaneProtocolBuffersModel::PackedSegment;
using Ostrevan::PoolExtensions;
using QuarnEngine::Vector3;
using SegmentList = System::Collections::Generic::List<PackedSegment>;

void SegmentViewBuilder::Ctor()
{
    Ostrevan::ExtendedBehaviour::Ctor();
    placedEndpoints = ScriptRuntime::New<System::Collections::Generic::HashSet<QuarnEngine::Vector2>>();
}

Ref<System::Object> SegmentViewBuilder::OnInitialize()
{
    return Ostrevan::RoutineSet::Of(Ostrevan::ExtendedBehaviour::OnInitialize(),
                                    Ref<System::Object>(ResolveComponent<LevelSource>(this, levelSource)));
}

void SegmentViewBuilder::OnRefresh()
{
    Ostrevan::ExtendedBehaviour::OnRefresh();
    if (!HasChanged(Ref<System::Object>(levelSource)))
        return;
    // A null list leaves the objects of the last build standing. An empty list is not null, so it
    // still clears the parent.
    if (Ref<SegmentList> segments = CurrentSegments())
        Rebuild(segments);
}

Ref<SegmentList> SegmentViewBuilder::CurrentSegments()
{
    Ref<PlayableEntry> level = levelSource ? levelSource->get_CurrentLevel() : Ref<PlayableEntry>();
    if (!level)
        return {};
    Ref<KolvaneProtocolBuffersModel::SavedBridgeMessage> design =
        PlayableEntry::GetDesign(level, SCRIPT_STR(CatalogTexts::kAutomaticSlotKey));
    if (!design || !design->Bridge)
        return {};
    return design->Bridge->Segments;
}

Ref<QuarnEngine::Transform> SegmentViewBuilder::Parent()
{
    return parent ? parent : get_transform();
}

void SegmentViewBuilder::Rebuild(Ref<SegmentList> segments)
{
    // The markers are destroyed with the other children below, so their points must be forgotten
    // too; a point kept from the last build would get no marker in this one.
    placedEndpoints->Clear();
    // The old children go before the first copy is made, because the new copies hang under the
    // same parent and would be destroyed with them.
    PoolExtensions::DestroyChildrenImmediate(Parent());
    Ostrevan::InitializationBatch::Scope batch = Ostrevan::InitializationBatch::Begin();
    for (int32_t i = 0; segments && i < segments->Count(); ++i)
        BuildSegment((*segments)[i]);
    batch.Dispose();
}

void SegmentViewBuilder::BuildSegment(const Ref<PackedSegment>& segment)
{
    Ref<QuarnEngine::GameObject> copy;
    // The loop does not stop at a match: with entries of kinds 2, 5 and 2, a segment of kind 2
    // gets copies from the first and third, and copy ends as the third.
    for (int32_t i = 0; segmentPrefabs && i < segmentPrefabs->Length(); ++i)
    {
        Ref<SegmentPrefabEntry> entry = (*segmentPrefabs)[i];
        if (entry->kind != segment->GetKind())
            continue;
        Ref<QuarnEngine::GameObject> prefab =
            segment->GetMode() == kVariantOne ? entry->prefabForVariant1 : entry->prefabOtherwise;
        copy = PoolExtensions::Instantiate(prefab, Parent(), {}, {}, {}, Ref<System::String>(),
                                           PoolExtensions::kActivateLikePrefab);
    }
    if (!copy)
        ScriptRuntime::ThrowNullReference();
    Ref<SegmentView> view = copy->GetComponent<SegmentView>();
    if (!view)
        ScriptRuntime::ThrowNullReference();
    view->SetModel(segment);
    const QuarnEngine::Vector2 start = segment->GetStart();
    const QuarnEngine::Vector2 end = segment->GetEnd();
    PlaceEndpoint(Vector3{start.x, start.y, kEndpointZ});
    PlaceEndpoint(Vector3{end.x, end.y, kEndpointZ});
}

void SegmentViewBuilder::PlaceEndpoint(Vector3 position)
{
    // Add returns false for a point already in the set. Segments (0,0)-(2,0) and (2,0)-(4,0) make
    // four calls but three markers.
    if (!placedEndpoints->Add(Ostrevan::VectorExtensions::XY(position)))
        return;
    PoolExtensions::Instantiate(endpointPrefab, Parent(), System::Nullable<Vector3>::Of(position), {}, {},
                                Ref<System::String>(), PoolExtensions::kActivateLikePrefab);
}
} // namespace Brenvik
