/*
 * Collects the bridge model and a snapshot of the placed objects and stores them under a slot and
 * the current level's id. The triggers are a scene change, the save store's pause and quit events,
 * and entering overlay one, and all of them end in Save. Event handlers are attached only after
 * the component routine has completed and are detached in OnDestroy.
 */
#include "Game/EditorTools/LevelProgress/LevelProgressSaver.h"

#include "Game/Bridge/BridgeController.h"
#include "Game/EditorTools/LevelProgress/LevelProgressDetail.h"
#include "Game/EditorTools/LevelProgress/LevelProgressSlots.h"
#include "Game/LevelCatalog/LevelProgressStore.h"
#include "Game/LevelEditor/EditorObjectRegistry.h"
#include "Game/Saves/SaveGameStore.h"
#include "Game/SceneRequests/SceneLoadGate.h"
#include "Game/Settings/PlayModeSetting.h"
#include "Game/Simulation/ContainerRegistry.h"
#include "Libraries/LevelModel/Messages/SaveDataMessages.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace Brenvik
{
Ref<System::Object> LevelProgressSaver::OnInitialize()
{
    return Initialize();
}

Ref<System::Collections::IEnumerator> LevelProgressSaver::Initialize()
{
    Ostrevan::ExtendedBehaviour::ResolveOptions optional;
    optional.logError = false;
    const Ref<System::String> any;
    Ref<Ostrevan::RoutineSet> steps = Ostrevan::RoutineSet::From(WaitForStateBroadcaster());
    Ostrevan::RoutineSet::AddStep(steps, ResolveComponent<LevelSource>(this, levelProvider));
    Ostrevan::RoutineSet::AddStep(steps, ResolveComponent<BridgeController>(this, bridge));
    Ostrevan::RoutineSet::AddStep(steps, ResolveComponent<SaveGameStore>(this, saveStore));
    Ostrevan::RoutineSet::AddStep(steps, ResolveComponent<EditorObjectRegistry>(this, registry, any, optional));
    // Subscribing only after this pause means no event can reach the handlers before the component
    // lookups have finished.
    co_yield Ostrevan::RoutineSet::Complete(steps);
    m_OnBeforeSceneLoad = System::Action<>::Bind<&LevelProgressSaver::OnBeforeSceneLoad>(this);
    m_OnAutosave = System::Action<>::Bind<&LevelProgressSaver::SaveAutosave>(this);
    SceneLoadGate::add_BeforeSceneLoad(m_OnBeforeSceneLoad);
    if (saveStore)
    {
        saveStore->add_BeforePauseSave(m_OnAutosave);
        saveStore->add_BeforeQuitSave(m_OnAutosave);
    }
}

void LevelProgressSaver::OnDestroy()
{
    // Initialize may not have come as far as binding the actions; the null tests cover an object
    // destroyed before then.
    if (m_OnBeforeSceneLoad)
        SceneLoadGate::remove_BeforeSceneLoad(m_OnBeforeSceneLoad);
    if (saveStore && m_OnAutosave)
    {
        saveStore->remove_BeforePauseSave(m_OnAutosave);
        saveStore->remove_BeforeQuitSave(m_OnAutosave);
    }
    StateListenerBehaviour::OnDestroy();
}

// Needs the progress store, a level id and the bridge, and returns without storing if one is
// absent. A missing save store only prevents the immediate write; the design still goes into its
// slot.
void LevelProgressSaver::Save(const char* slot, bool write)
{
    Ref<LevelProgressStore> progress = LevelProgressStore::get_Instance();
    Ref<System::String> level = LevelProgressDetail::CurrentLevelId(levelProvider);
    if (!progress || !level || !bridge)
        return;
    // A missing registry yields an empty list rather than null.
    Ref<KolvaneProtocolBuffersModel::ObjectStateListMessage> placed =
        registry ? registry->CreateSnapshot() : ScriptRuntime::New<KolvaneProtocolBuffersModel::ObjectStateListMessage>();
    progress->SaveDesign(System::String::FromUtf8(slot), level, bridge->GetBridgeModel(), placed);
    if (write && saveStore)
        saveStore->Save();
}

void LevelProgressSaver::SaveAutosave()
{
    Save(LevelProgressSlots::kAutosave, false);
}

void LevelProgressSaver::OnBeforeSceneLoad()
{
    // Saving has to come first, since the model is read from the same bridge that is cleared next.
    // The flush then completes pending destroys before control goes back to the gate.
    SaveAutosave();
    if (bridge)
        bridge->Editing().ClearBridge();
    ContainerRegistry::FlushScheduledDestroys();
}

void LevelProgressSaver::OnEnterOverlayOne()
{
    StateListenerBehaviour::OnEnterOverlayOne();
    const int32_t mode = PlayModeSetting::get_Mode();
    // Each of the two modes has its own slot, so finishing a level in one does not replace the
    // design stored for the other.
    if (mode == PlayModes::kSecond)
        Save(LevelProgressSlots::kModeTwo, true);
    else if (mode == PlayModes::kFirst)
        Save(LevelProgressSlots::kModeOne, true);
}
} // namespace Brenvik
