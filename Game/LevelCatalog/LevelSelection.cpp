/*
 * Holds the current selection and funnels changes through set_Selected, which alone notifies
 * listeners. Select either calls it at once or starts the SelectAfter routine, which waits and
 * calls Select again with no delay. The scene-load handler uses the same routine for the pending
 * selection. pendingSelectRoutine marks a delayed selection in progress and is freed by the
 * routine that owns it.
 */
#include "Game/LevelCatalog/LevelSelection.h"

#include "Game/LevelCatalog/LevelCatalog.h"
#include "Game/LevelCatalog/LevelEntry.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/YieldInstruction.h"

namespace Brenvik
{
using System::Collections::Generic::List;

Ref<System::Object> LevelSelection::OnInitialize()
{
    return Ref<System::Object>(Initialize());
}

Ref<System::Collections::IEnumerator> LevelSelection::Initialize()
{
    // The catalogue is looked up only to wait for it.
    Ref<LevelCatalog> catalog;
    // The scene handler is added only after this wait, so a scene load that finishes earlier does
    // not apply the pending selection.
    co_yield Ostrevan::RoutineSet::Of(Singleton<LevelSelection>::OnInitialize(), ResolveComponent<LevelCatalog>(this, catalog, {}, {.record = false}));
    sceneLoadedHandler = QuarnEngine::SceneManagement::SceneManager::SceneLoadedAction::Bind<&LevelSelection::OnSceneLoaded>(this);
    QuarnEngine::SceneManagement::SceneManager::add_sceneLoaded(sceneLoadedHandler);
}

void LevelSelection::OnUninitialize()
{
    // The handler is still null when initialisation has not got past its wait. It is kept in a
    // field because removal needs the delegate that was added.
    if (!sceneLoadedHandler.IsNull())
        QuarnEngine::SceneManagement::SceneManager::remove_sceneLoaded(sceneLoadedHandler);
    sceneLoadedHandler = nullptr;
    Singleton<LevelSelection>::OnUninitialize();
}

void LevelSelection::set_Selected(Ref<System::Object> value)
{
    // Compares references, so a different object with equal contents counts as a change.
    if (value.Get() == selected.Get())
        return;
    selected = value;
    NotifyChanged();
}

Ref<PlayableEntry> LevelSelection::get_SelectedLevel()
{
    return ScriptRuntime::As<PlayableEntry>(selected.Get());
}

void LevelSelection::Select(Ref<System::Object> value, float delay)
{
    if (delay < QuarnEngine::Mathf::Epsilon)
    {
        set_Selected(value);
        return;
    }
    if (!pendingSelectRoutine.IsNull())
        return;
    Ref<Ostrevan::RoutineHandle> handle = StartRoutine(SelectAfter(value, delay, true));
    // A routine that ended in its first step has dropped its handle already.
    if (handle->get_Status() == Ostrevan::kStatusRunning)
        pendingSelectRoutine = handle;
}

Ref<System::Collections::IEnumerator> LevelSelection::SelectAfter(Ref<System::Object> value, float delay, bool ownsHandle)
{
    // A delay of exactly Epsilon passes the test in Select but not this one, so the routine
    // selects in its first step, without waiting.
    if (delay > QuarnEngine::Mathf::Epsilon)
        co_yield Ref<System::Object>(ScriptRuntime::New<QuarnEngine::WaitForSeconds>(delay));
    Select(value, 0.0f);
    // The scene-load routine passes false: clearing the handle there would let a second delayed
    // selection start while the first still waits.
    if (ownsHandle)
        pendingSelectRoutine = nullptr;
}

void LevelSelection::OnSceneLoaded(QuarnEngine::SceneManagement::Scene, QuarnEngine::SceneManagement::LoadSceneMode)
{
    if (pendingSelection.IsNull())
        return;
    // The routine receives the value as an argument, so the field can be cleared straight
    // afterwards and a later scene load does not select it again.
    StartRoutine(SelectAfter(pendingSelection, 0.0f, false));
    pendingSelection = nullptr;
}

int32_t LevelSelection::TotalLevelScore()
{
    int32_t total = 0;
    Ref<List<LevelGroup>> groups = LevelCatalog::get_Instance()->groups;
    for (int32_t g = 0; g < groups->Count(); ++g)
    {
        Ref<List<CatalogEntry>> entries = (*groups)[g]->entries;
        // Entries of other classes come out of the cast as null and add nothing.
        for (int32_t e = 0; e < entries->Count(); ++e)
            if (Ref<LevelEntry> level = ScriptRuntime::As<LevelEntry>((*entries)[e].Get()); !level.IsNull())
            {
                // -1 stands for no score, which must not lower the sum.
                const int32_t score = level->GetScore(1);
                if (score > 0)
                    total += score;
            }
    }
    return total;
}
} // namespace Brenvik
