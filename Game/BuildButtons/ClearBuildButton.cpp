/*
 * Clears the build on one click. The level's kind is judged first; then the bridge and, for the
 * alternate kind, the player's objects go within a single undo group. ClearPlacedObjects picks the
 * objects and Remove takes them away one at a time, through the references that OnInitialize
 * gathers as steps.
 */
#include "Game/BuildButtons/ClearBuildButton.h"

#include "Game/Bridge/BridgeController.h"
#include "Game/Bridge/Undo/UndoHistory.h"
#include "Game/LevelCatalog/LevelKinds.h"
#include "Game/LevelState/LevelSource.h"
#include "Game/Menus/PlacedObjects/IObjectRemover.h"
#include "Game/Menus/PlacedObjects/IPlacedObjectLookup.h"
#include "Game/Menus/PlacedObjects/IPlacedObjectSet.h"
#include "Game/Menus/PlacedObjects/IUndoRecorder.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/Core/Debug.h"

#include <cstdio>
#include <vector>

namespace Brenvik
{
Ref<System::Object> ClearBuildButton::OnInitialize()
{
    Ref<Ostrevan::RoutineSet> steps = Ostrevan::RoutineSet::From(ButtonClickHandler::OnInitialize());
    Ostrevan::RoutineSet::AddStep(steps, ResolveComponent<BridgeController>(this, construction));
    Ostrevan::RoutineSet::AddStep(steps, ResolveComponent<UndoHistory>(this, changeBatch));
    Ostrevan::RoutineSet::AddStep(steps, ResolveComponent<LevelSource>(this, levelSource));
    Ostrevan::RoutineSet::AddStep(steps, ResolveComponent<IPlacedObjectLookup>(this, partnerLookup));
    Ostrevan::RoutineSet::AddStep(steps, ResolveComponent<IObjectRemover>(this, remover));
    Ostrevan::RoutineSet::AddStep(steps, ResolveComponent<IUndoRecorder>(this, undoRecorder));
    Ostrevan::RoutineSet::AddStep(steps, ResolveComponent<IPlacedObjectSet>(this, placedObjects));
    return Ostrevan::RoutineSet::Complete(steps);
}

void ClearBuildButton::OnClick()
{
    const int32_t kind = levelSource->get_CurrentLevel()->get_Kind();
    // An unknown kind leaves before the group is opened, so BeginGroup is not left without its
    // EndGroup.
    if (!LevelKinds::IsKnown(kind))
    {
        char message[128];
        std::snprintf(message, sizeof message, kUnknownKind, static_cast<int>(kind));
        QuarnEngine::Debug::LogError(System::String::FromUtf8(message), Ref<QuarnEngine::Object>(this));
        return;
    }
    changeBatch->BeginGroup(false, QuarnEngine::Vector2{}, false);
    construction->Editing().ClearBridge();
    if (kind == LevelKinds::kAlternate)
        ClearPlacedObjects();
    changeBatch->EndGroup();
}

void ClearBuildButton::ClearPlacedObjects()
{
    // The objects to clear are taken first: each removal shortens the set, a partner's anywhere in it.
    std::vector<Ref<QuarnEngine::Component>> cleared;
    // Matches are stored from the highest index down: if objects 1 and 3 of five qualify, the list
    // holds 3, then 1.
    for (int32_t i = placedObjects->get_PlacedObjectCount() - 1; i >= 0; --i)
        if (placedObjects->IsPlacedByPlayer(i) && placedObjects->GetPlacedObjectKind(i) == kClearedObjectKind)
            cleared.push_back(placedObjects->GetPlacedObject(i));
    for (const Ref<QuarnEngine::Component>& object : cleared)
    {
        // Gone already as an earlier object's partner.
        if (!object)
            continue;
        // The partner is looked up while the object still exists. If the partner is in the list
        // too, its own turn finds it gone, so it is not recorded a second time.
        if (Ref<QuarnEngine::Component> partner = partnerLookup->FindPartnerObject(object))
            Remove(partner);
        Remove(object);
    }
}

void ClearBuildButton::Remove(const Ref<QuarnEngine::Component>& object)
{
    // Recording comes before removal, while the object is still there for the recorder to read.
    undoRecorder->RecordRemoval(object);
    remover->RemoveObject(object);
}
} // namespace Brenvik
