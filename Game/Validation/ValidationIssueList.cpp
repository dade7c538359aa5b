/*
 * Keeps a container filled with one pooled item per issue of the selected object. Initialisation
 * looks up the validator and the selection manager, and every refresh then throws the old items
 * away and builds the list anew from what those two report.
 */
#include "Game/Validation/ValidationIssueList.h"

#include "Game/Validation/IssueBitValue.h"
#include "Game/Validation/SelectedEditorObject.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Behaviours/InitializationBatch.h"
#include "Libraries/StandardScripts/Pooling/ObjectPoolController.h"
#include "Libraries/StandardScripts/Pooling/PoolExtensions.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/Core/Quaternion.h"

namespace Brenvik
{
Ref<System::Object> ValidationIssueList::OnInitialize()
{
    Ref<System::Object> base = Ostrevan::ExtendedBehaviour::OnInitialize();
    auto validatorFound = ResolveComponent<LevelValidator>(this, validator);
    auto selectionFound = ResolveComponent<Session::SelectionManager>(this, selection);
    return Ostrevan::RoutineSet::Of3(base, validatorFound, selectionFound);
}

// The base refresh runs first, then the whole list is rebuilt; nothing is compared with the
// previous contents.
void ValidationIssueList::OnRefresh()
{
    Ostrevan::ExtendedBehaviour::OnRefresh();
    Rebuild();
}

void ValidationIssueList::Rebuild()
{
    if (!itemContainer)
        return;
    // Emptied before the selection is checked, so that losing the selection or the validator
    // leaves an empty list instead of the last object's issues.
    Ostrevan::PoolExtensions::DestroyChildrenImmediate(itemContainer);
    Ref<LevelEditorObject> selected = SelectedEditorObject(selection);
    if (!selected || !validator)
        return;
    Ref<System::Collections::Generic::List<int32_t>> issues = validator->GetIssueList(selected);
    // The batch spans the creation of all items and is disposed on both ways out, after the loop
    // and in the catch block, so an exception cannot leave it open.
    Ostrevan::InitializationBatch::Scope batch = Ostrevan::InitializationBatch::Begin();
    try
    {
        for (int32_t i = 0; i < issues->Count(); ++i)
        {
            Ref<QuarnEngine::GameObject> item = Ostrevan::ObjectPoolController::Instantiate(itemPrefab, itemContainer);
            Ref<QuarnEngine::Transform> placed = item->get_transform();
            // A pooled item can come back with the transform of its last use, so position,
            // rotation and scale are reset.
            placed->set_localPosition(QuarnEngine::Vector3{0.0f, 0.0f, 0.0f});
            placed->set_localRotation(QuarnEngine::Quaternion::get_identity());
            placed->set_localScale(QuarnEngine::Vector3{1.0f, 1.0f, 1.0f});
            if (Ref<IssueBitValue> value = item->GetComponent<IssueBitValue>())
                value->SetBit((*issues)[i]);
        }
    }
    catch (...)
    {
        batch.Dispose();
        throw;
    }
    batch.Dispose();
}
} // namespace Brenvik
