#pragma once
// The catalogue entry the player has selected (usually a level): menus select at once or after a delay
// (while one delayed selection runs, further delayed ones are ignored; immediate ones still apply, and the
// delayed value replaces them when its time comes); setting the value it holds notifies nobody. A pending
// selection is applied after the next scene load and then cleared. The same component carries the
// developer panel that pages through the catalogue's groups and sets each entry's progress by hand. Its
// initialisation waits for the level catalogue. Main thread.
#include "Game/LevelCatalog/PlayableEntry.h"
#include "Libraries/Diagnostics/Console/InspectorAttributes.h"
#include "Libraries/Diagnostics/DebugGui/DebugPanel.h"
#include "Libraries/StandardScripts/Routines/RoutineHandle.h"
#include "Libraries/StandardScripts/Singletons/Singleton.h"
#include "ScriptAPI/Core/SceneManager.h"

#include <cstdint>

namespace Brenvik
{
class LevelSelection final : public Ostrevan::Singleton<LevelSelection>, public OstrevanDiagnostics::IDebugPanel
{
    SCRIPT_CLASS(LevelSelection, Ostrevan::Singleton<LevelSelection>)

public:
    Ref<System::Object> OnInitialize() override;
    Ref<System::Collections::IEnumerator> Initialize();
    void OnUninitialize() override;

    Ref<System::Object> get_Selected() { return selected; }
    // Stores and notifies the change listeners when the value differs.
    void set_Selected(Ref<System::Object> value);
    // The selection when it is a playable entry, else null.
    Ref<PlayableEntry> get_SelectedLevel();
    // Below Mathf.Epsilon at once; otherwise after delay seconds of game time unless a delayed selection
    // already runs.
    void Select(Ref<System::Object> value, float delay);
    Ref<System::Object> get_PendingSelection() { return pendingSelection; }
    void set_PendingSelection(Ref<System::Object> value) { pendingSelection = value; }

    // The sum of the level entries' scores over the catalogue's groups (levels without a score add nothing).
    static int32_t TotalLevelScore();

    // The developer panel: the group's key with paging buttons (when expanded), the bulk set and clear
    // buttons, then one row per entry with its status button (when expanded).
    OstrevanDiagnostics::DebugGuiLayout DrawDebugPanel(bool expanded, OstrevanDiagnostics::DebugGuiLayout cursor) override;
    // The expanded panel as the console's draw method: with draw false the rows are only counted.
    SCRIPT_ATTR(DebugDraw)
    OstrevanDiagnostics::DebugGuiLayout DrawConsoleRows(OstrevanDiagnostics::DebugGuiLayout layout, bool draw);

    void OnSceneLoaded(QuarnEngine::SceneManagement::Scene scene, QuarnEngine::SceneManagement::LoadSceneMode mode);
    // Waits delay seconds when above Mathf.Epsilon, then selects the value; the delayed selection's routine
    // (ownsHandle) then drops its handle.
    Ref<System::Collections::IEnumerator> SelectAfter(Ref<System::Object> value, float delay, bool ownsHandle);

    int32_t debugGroupIndex = 0;
    Ref<Ostrevan::RoutineHandle> pendingSelectRoutine;
    Ref<System::Object> selected;
    Ref<System::Object> pendingSelection;
    Ref<QuarnEngine::SceneManagement::SceneManager::SceneLoadedAction> sceneLoadedHandler;

private:
    // The panel's rows both draw methods walk; GUI calls only with draw, so measuring acts on no click.
    SCRIPT_HIDDEN OstrevanDiagnostics::DebugGuiLayout PanelRows(bool expanded, bool draw,
                                                                OstrevanDiagnostics::DebugGuiLayout cursor);
};
} // namespace Brenvik
