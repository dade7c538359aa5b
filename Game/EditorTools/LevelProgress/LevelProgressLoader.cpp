/*
 * Waits for the scene's components and the level set-up, then fills the bridge and the placement
 * tool from the autosave or the named bridge store. Control runs from Initialize to BeginLoad,
 * which finds the bridge store, and on to Load, which picks the source; a change of the start
 * choice enters at Load again. The two bound actions are kept in members because OnDestroy needs
 * them to unsubscribe.
 */
#include "Game/EditorTools/LevelProgress/LevelProgressLoader.h"

#include "Game/Bridge/BridgeController.h"
#include "Game/Bridge/Store/NamedBridgeStore.h"
#include "Game/EditorTools/LevelProgress/LevelProgressDetail.h"
#include "Game/EditorTools/LevelProgress/LevelProgressSlots.h"
#include "Game/EditorTools/ObjectPlacementTool.h"
#include "Game/LevelCatalog/LevelProgressStore.h"
#include "Game/LevelLoading/SceneStartSequencer.h"
#include "Game/Menus/StartChoice.h"
#include "Libraries/LevelModel/Messages/SaveDataMessages.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace Brenvik
{
Ref<System::Object> LevelProgressLoader::OnInitialize()
{
    return Initialize();
}

Ref<System::Collections::IEnumerator> LevelProgressLoader::Initialize()
{
    Ostrevan::ExtendedBehaviour::ResolveOptions optional;
    // A missing start choice or placement tool is acceptable and logs no error; later code tests
    // both before use.
    optional.logError = false;
    const Ref<System::String> any;
    Ref<Ostrevan::RoutineSet> steps = Ostrevan::RoutineSet::From(WaitForStateBroadcaster());
    Ostrevan::RoutineSet::AddStep(steps, ResolveComponent<BridgeController>(this, bridge));
    Ostrevan::RoutineSet::AddStep(steps, ResolveComponent<LevelSource>(this, levelProvider));
    Ostrevan::RoutineSet::AddStep(steps, ResolveComponent<StartChoice>(this, startChoice, any, optional));
    Ostrevan::RoutineSet::AddStep(steps, ResolveComponent<ObjectPlacementTool>(this, placementTool, any, optional));
    Ostrevan::RoutineSet::AddStep(steps, ResolveComponent<SceneStartSequencer>(this, levelSetUp));
    co_yield Ostrevan::RoutineSet::Complete(steps);
    m_OnReady = System::Action<>::Bind<&LevelProgressLoader::BeginLoad>(this);
    m_OnReload = System::Action<>::Bind<&LevelProgressLoader::Load>(this);
    // If the sequencer is already done, its Completed event may have been raised before this
    // point, so the load is started here instead of subscribing.
    if (levelSetUp && levelSetUp->get_State() == SequencerState::Done)
        BeginLoad();
    else if (levelSetUp)
        levelSetUp->add_Completed(m_OnReady);
    if (startChoice)
        startChoice->add_Changed(m_OnReload);
}

void LevelProgressLoader::OnDestroy()
{
    StateListenerBehaviour::OnDestroy();
    // A null action means the routine never got past its pause, so no subscription exists.
    if (levelSetUp && m_OnReady)
        levelSetUp->remove_Completed(m_OnReady);
    if (startChoice && m_OnReload)
        startChoice->remove_Changed(m_OnReload);
}

void LevelProgressLoader::BeginLoad()
{
    // Must precede Load, whose fallback returns without effect while bridgeStore is unset.
    bridgeStore = QuarnEngine::Object::FindObjectOfType<NamedBridgeStore>();
    Load();
}

void LevelProgressLoader::Load()
{
    if (startChoice && startChoice->get_UseBridgeStore())
    {
        LoadFromBridgeStore();
        return;
    }
    Ref<LevelProgressStore> progress = LevelProgressStore::get_Instance();
    Ref<System::String> level = LevelProgressDetail::CurrentLevelId(levelProvider);
    Ref<KolvaneProtocolBuffersModel::SavedBridgeMessage> entry =
        progress && level ? progress->GetDesign(System::String::FromUtf8(LevelProgressSlots::kAutosave), level) : nullptr;
    // Both parts of a save stand or fall together: when the entry has no bridge, its object states
    // are skipped too and the bridge store is tried.
    if (!entry || !entry->Bridge)
    {
        LoadFromBridgeStore();
        return;
    }
    if (bridge)
        bridge->LoadBridge(entry->Bridge);
    if (placementTool)
        placementTool->LoadObjects(entry->ObjectStates);
}

// Reached by request of the start choice or as the fallback for a missing autosave. It hands over
// a bridge and never touches the placement tool.
void LevelProgressLoader::LoadFromBridgeStore()
{
    if (!bridgeStore)
        return;
    Ref<NamedBridgeEntry> record = bridgeStore->GetCurrentEntry();
    if (!record)
    {
        // Switching the choice off keeps the next Load from coming straight back to a store with
        // no current entry; it will look at the autosave first.
        if (startChoice)
            startChoice->set_UseBridgeStore(false);
        return;
    }
    // Bytes that do not decode leave the level its own bridge.
    Ref<KolvaneProtocolBuffersModel::BridgeModelMessage> model = NamedBridgeStore::DeserializeEntry(record);
    if (model && bridge)
        bridge->LoadBridge(model);
}
} // namespace Brenvik
