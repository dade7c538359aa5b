/*
 * Restores a level's bridge and placed objects after set-up and stores them again before the level
 * is left. The two behaviours meet only in the level progress store: the saver writes a design
 * under a slot and the current level's id, and the loader reads the autosave slot back under the
 * same id. Each resolves its components in a routine first and subscribes to events after that,
 * keeping the bound actions in members so that OnDestroy can remove the same ones. On a scene
 * change the design must be stored before the bridge is cleared.
 */
#include "Game/EditorTools/LevelProgress.h"

#include "Game/Bridge/BridgeController.h"
#include "Game/Bridge/Store/NamedBridgeStore.h"
#include "Game/EditorTools/ObjectPlacementTool.h"
#include "Game/LevelCatalog/LevelProgressStore.h"
#include "Game/LevelCatalog/PlayableEntry.h"
#include "Game/LevelEditor/EditorObjectRegistry.h"
#include "Game/LevelLoading/SceneStartSequencer.h"
#include "Game/LevelState/LevelSource.h"
#include "Game/Menus/StartChoice.h"
#include "Game/Saves/SaveGameStore.h"
#include "Game/SceneRequests/SceneLoadGate.h"
#include "Game/Settings/PlayModeSetting.h"
#include "Game/Simulation/ContainerRegistry.h"
#include "Libraries/LevelModel/Messages/SaveDataMessages.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace Brenvik
{
namespace
{
// Returns null without a level source or a current level. Load then falls back to the bridge
// store, and Save stores nothing.
Ref<System::String> CurrentLevelId(const Ref<LevelSource>& levels)
{
    Ref<PlayableEntry> level = levels ? levels->get_CurrentLevel() : nullptr;
    return level ? level->id : nullptr;
}
} // namespace

Ref<System::Object> LevelProgressLoader::OnInitialize()
{
    return Initialize();
}

Ref<System::Collections::IEnumerator> LevelProgressLoader::Initialize()
{
    // These options silence the error for the two components a scene may lack, the start choice
    // and the placement tool; the others are resolved with the default options.
    Ostrevan::ExtendedBehaviour::ResolveOptions optional;
    optional.logError = false;
    const Ref<System::String> any;
    Ref<Ostrevan::RoutineSet> steps = Ostrevan::RoutineSet::From(WaitForStateBroadcaster());
    Ostrevan::RoutineSet::AddStep(steps, ResolveComponent<BridgeController>(this, bridge));
    Ostrevan::RoutineSet::AddStep(steps, ResolveComponent<LevelSource>(this, levelProvider));
    Ostrevan::RoutineSet::AddStep(steps, ResolveComponent<StartChoice>(this, startChoice, any, optional));
    Ostrevan::RoutineSet::AddStep(steps, ResolveComponent<ObjectPlacementTool>(this, placementTool, any, optional));
    Ostrevan::RoutineSet::AddStep(steps, ResolveComponent<SceneStartSequencer>(this, levelSetUp));
    // The routine pauses here until the steps are complete, so the component references are read
    // only below this point. They are still tested for null, as a component may not have been
    // found.
    co_yield Ostrevan::RoutineSet::Complete(steps);
    m_OnReady = System::Action<>::Bind<&LevelProgressLoader::BeginLoad>(this);
    m_OnReload = System::Action<>::Bind<&LevelProgressLoader::Load>(this);
    // Set-up may have finished while the components were being resolved. In that case loading
    // starts directly, since waiting for Completed could mean waiting for an event that has
    // already passed.
    if (levelSetUp && levelSetUp->get_State() == SequencerState::Done)
        BeginLoad();
    else if (levelSetUp)
        levelSetUp->add_Completed(m_OnReady);
    // When BeginLoad has just run above, this subscription comes after it, so a change that load
    // makes to the choice does not call Load again.
    if (startChoice)
        startChoice->add_Changed(m_OnReload);
}

void LevelProgressLoader::OnDestroy()
{
    StateListenerBehaviour::OnDestroy();
    // The actions are bound only after the routine's pause; an object destroyed earlier has null
    // here and nothing to remove.
    if (levelSetUp && m_OnReady)
        levelSetUp->remove_Completed(m_OnReady);
    if (startChoice && m_OnReload)
        startChoice->remove_Changed(m_OnReload);
}

// Looks up the bridge store before loading, because Load may turn to it and LoadFromBridgeStore
// does nothing without one. Later reloads go straight to Load and reuse this reference.
void LevelProgressLoader::BeginLoad()
{
    bridgeStore = QuarnEngine::Object::FindObjectOfType<NamedBridgeStore>();
    Load();
}

// Picks the source in a fixed order: the bridge store if the start choice asks for it, else the
// autosave, else the bridge store again as the fallback.
void LevelProgressLoader::Load()
{
    if (startChoice && startChoice->get_UseBridgeStore())
    {
        LoadFromBridgeStore();
        return;
    }
    Ref<LevelProgressStore> progress = LevelProgressStore::get_Instance();
    Ref<System::String> level = CurrentLevelId(levelProvider);
    Ref<KolvaneProtocolBuffersModel::SavedBridgeMessage> entry =
        progress && level ? progress->GetDesign(System::String::FromUtf8(LevelProgressSlots::kAutosave), level) : nullptr;
    // A saved entry without a bridge counts as no save at all, so its object states are not loaded
    // either.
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

// Loads a bridge only; placed objects are left as they are on this path.
void LevelProgressLoader::LoadFromBridgeStore()
{
    if (!bridgeStore)
        return;
    Ref<NamedBridgeEntry> record = bridgeStore->GetCurrentEntry();
    if (!record)
    {
        // With no current entry the request for the store cannot be met, so it is withdrawn, and a
        // later Load tries the autosave first.
        if (startChoice)
            startChoice->set_UseBridgeStore(false);
        return;
    }
    // Bytes that do not decode leave the level its own bridge.
    Ref<KolvaneProtocolBuffersModel::BridgeModelMessage> model = NamedBridgeStore::DeserializeEntry(record);
    if (model && bridge)
        bridge->LoadBridge(model);
}

Ref<System::Object> LevelProgressSaver::OnInitialize()
{
    return Initialize();
}

Ref<System::Collections::IEnumerator> LevelProgressSaver::Initialize()
{
    Ostrevan::ExtendedBehaviour::ResolveOptions optional;
    // Only the object registry is resolved with these options; Save copes without it by storing an
    // empty object list.
    optional.logError = false;
    const Ref<System::String> any;
    Ref<Ostrevan::RoutineSet> steps = Ostrevan::RoutineSet::From(WaitForStateBroadcaster());
    Ostrevan::RoutineSet::AddStep(steps, ResolveComponent<LevelSource>(this, levelProvider));
    Ostrevan::RoutineSet::AddStep(steps, ResolveComponent<BridgeController>(this, bridge));
    Ostrevan::RoutineSet::AddStep(steps, ResolveComponent<SaveGameStore>(this, saveStore));
    Ostrevan::RoutineSet::AddStep(steps, ResolveComponent<EditorObjectRegistry>(this, registry, any, optional));
    co_yield Ostrevan::RoutineSet::Complete(steps);
    m_OnBeforeSceneLoad = System::Action<>::Bind<&LevelProgressSaver::OnBeforeSceneLoad>(this);
    m_OnAutosave = System::Action<>::Bind<&LevelProgressSaver::SaveAutosave>(this);
    // The gate's event is static and does not go away with this object, so OnDestroy has to take
    // the handler off again.
    SceneLoadGate::add_BeforeSceneLoad(m_OnBeforeSceneLoad);
    if (saveStore)
    {
        // One action serves both events, so it is added twice and must be removed from each.
        saveStore->add_BeforePauseSave(m_OnAutosave);
        saveStore->add_BeforeQuitSave(m_OnAutosave);
    }
}

void LevelProgressSaver::OnDestroy()
{
    if (m_OnBeforeSceneLoad)
        SceneLoadGate::remove_BeforeSceneLoad(m_OnBeforeSceneLoad);
    if (saveStore && m_OnAutosave)
    {
        saveStore->remove_BeforePauseSave(m_OnAutosave);
        saveStore->remove_BeforeQuitSave(m_OnAutosave);
    }
    StateListenerBehaviour::OnDestroy();
}

// Puts the current design into the given slot, and does nothing unless the progress store, a level
// id and the bridge are all there. The write flag decides whether the save store is also told to
// save now: the autosave passes false, the finished slots pass true.
void LevelProgressSaver::Save(const char* slot, bool write)
{
    Ref<LevelProgressStore> progress = LevelProgressStore::get_Instance();
    Ref<System::String> level = CurrentLevelId(levelProvider);
    if (!progress || !level || !bridge)
        return;
    // Without a registry a new, empty list is passed, so the design is still stored with its
    // bridge.
    Ref<KolvaneProtocolBuffersModel::ObjectStateListMessage> placed =
        registry ? registry->CreateSnapshot() : ScriptRuntime::New<KolvaneProtocolBuffersModel::ObjectStateListMessage>();
    progress->SaveDesign(System::String::FromUtf8(slot), level, bridge->GetBridgeModel(), placed);
    if (write && saveStore)
        saveStore->Save();
}

void LevelProgressSaver::SaveAutosave()
{
    // No write is requested: the pause and quit events come just before the save store's own save,
    // which follows anyway.
    Save(LevelProgressSlots::kAutosave, false);
}

// The order matters: saving after ClearBridge would store the emptied bridge over the player's
// work. The flush comes last so that destroys scheduled up to then, including any from the
// clearing, are carried out before this handler returns.
void LevelProgressSaver::OnBeforeSceneLoad()
{
    SaveAutosave();
    if (bridge)
        bridge->ClearBridge();
    ContainerRegistry::FlushScheduledDestroys();
}

void LevelProgressSaver::OnEnterOverlayOne()
{
    StateListenerBehaviour::OnEnterOverlayOne();
    // A mode other than these two stores nothing here, and the autosave slot is not touched in
    // either case.
    const int32_t mode = PlayModeSetting::get_Mode();
    if (mode == PlayModes::kSecond)
        Save(LevelProgressSlots::kModeTwo, true);
    else if (mode == PlayModes::kFirst)
        Save(LevelProgressSlots::kModeOne, true);
}
} // namespace Brenvik
