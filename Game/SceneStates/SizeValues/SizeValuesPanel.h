#pragma once
// SizeValuesPanel: a developer panel over a playable entry's layout: two text fields edit its width and height (a
// text that is not a number is refused with an error and the value keeps its number) and a button writes both into
// the layout, which must be loaded. Drawn through the developer GUI. Main thread.
#include "Game/LevelCatalog/PlayableEntry.h"
#include "Libraries/Diagnostics/Console/InspectorAttributes.h"
#include "Libraries/Diagnostics/DebugGui/DebugGuiLayout.h"
#include "Libraries/StandardScripts/Models/ModelView.h"

namespace Brenvik
{
class SizeValuesPanel final : public Ostrevan::ModelView<PlayableEntry>
{
    SCRIPT_CLASS(SizeValuesPanel, Ostrevan::ModelView<PlayableEntry>)

public:
    SCRIPT_HIDDEN static constexpr float kGap = 5.0f;

    QuarnEngine::Vector2 HalfSize();
    // Three rows when expanded; the cursor moves on by the gap either way.
    OstrevanDiagnostics::DebugGuiLayout DrawDebugRows(bool expanded, OstrevanDiagnostics::DebugGuiLayout cursor);
    // The expanded rows as the console's draw method: with draw false the rows are only counted.
    SCRIPT_ATTR(DebugDraw)
    OstrevanDiagnostics::DebugGuiLayout DrawConsoleRows(OstrevanDiagnostics::DebugGuiLayout layout, bool draw);
    static Ref<PlayableEntry> AsPlayableEntry(Ref<System::Object> value);

    float editedWidth = 0.0f;
    float editedHeight = 0.0f;

private:
    // The rows both draw methods walk; GUI calls only with draw, so measuring acts on no click.
    SCRIPT_HIDDEN OstrevanDiagnostics::DebugGuiLayout Rows(bool expanded, bool draw,
                                                           OstrevanDiagnostics::DebugGuiLayout cursor);
    // The field's text parsed, or value with an error log.
    SCRIPT_HIDDEN static float Edited(Ref<System::String> shown, Ref<System::String> edited, float value);
};
} // namespace Brenvik
