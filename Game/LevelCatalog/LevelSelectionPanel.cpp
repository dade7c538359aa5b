// The level selection's developer panel.
#include "Game/LevelCatalog/CatalogTexts.h"
#include "Game/LevelCatalog/LevelCatalog.h"
#include "Game/LevelCatalog/LevelEntry.h"
#include "Game/LevelCatalog/LevelProgressStore.h"
#include "Game/LevelCatalog/LevelSelection.h"
#include "Game/LevelCatalog/LevelStatuses.h"
#include "Game/LevelData/Assets/AssetSource.h"
#include "Libraries/Diagnostics/DebugGui/DebugGuiScale.h"
#include "Libraries/Diagnostics/DebugGui/DebugGuiStyles.h"
#include "ScriptAPI/IMGUI/GUI.h"

namespace Brenvik
{
using OstrevanDiagnostics::DebugGuiLayout;
using QuarnEngine::GUI;
using QuarnEngine::Rect;
using System::Collections::Generic::List;

namespace
{
// How far the entry rows are indented, in the panel's units.
constexpr float kEntryIndent = 10.0f;
// The paging row's cell: an eighth of seven eighths of the row.
constexpr float kCellShare = 0.875f * 0.125f;

// GUI calls take script strings, while the panel's texts are plain character constants.
Ref<System::String> PanelText(const char* text)
{
    return System::String::FromUtf8(text);
}

// Turns the store's threshold checks into one status. The result is one of three constants, so it
// can index the status names even if the stored number is above the second tier.
int32_t PanelStatusOf(LevelProgressStore& store, const Ref<System::String>& id)
{
    if (!store.HasStatus(id, LevelStatuses::kSolved))
        return LevelStatuses::kNothing;
    return store.HasStatus(id, LevelStatuses::kSecondTier) ? LevelStatuses::kSecondTier : LevelStatuses::kSolved;
}

// Lets the highest-level tracker follow progress set by hand. The catalogue may have no tracker,
// and then nothing happens.
void RaiseTracker(const Ref<HighestLevelTracker>& tracker, const Ref<CatalogEntry>& entry)
{
    if (!tracker.IsNull())
        tracker->Raise(Ref<System::Object>(entry));
}

// Level entries get their number text in front, so number text 12 and id abc show as "12 abc";
// other entries show the id alone.
Ref<System::String> EntryLabel(const Ref<CatalogEntry>& entry)
{
    std::string label = TextOf(entry->id);
    if (ScriptRuntime::As<LevelEntry>(entry.Get()))
        label = TextOf(entry->numberText) + " " + label;
    return System::String::FromUtf8(label);
}
} // namespace

DebugGuiLayout LevelSelection::DrawDebugPanel(bool expanded, DebugGuiLayout cursor)
{
    return PanelRows(expanded, true, cursor);
}

DebugGuiLayout LevelSelection::DrawConsoleRows(DebugGuiLayout layout, bool draw)
{
    return PanelRows(true, draw, layout);
}

// Drawing and input happen in the same pass: a button call that returns true is acted on
// immediately. Rows are taken from the cursor outside the draw checks, so an expanded panel that
// is only measured ends at the same position as one that is drawn.
DebugGuiLayout LevelSelection::PanelRows(bool expanded, bool draw, DebugGuiLayout cursor)
{
    Ref<LevelCatalog> catalog = LevelCatalog::get_Instance();
    Ref<List<LevelGroup>> groups = catalog->groups;
    const int32_t count = groups->Count();
    // Besides having nothing to show, an empty catalogue would make the index lookup and the
    // paging remainder below invalid.
    if (count == 0)
        return cursor;
    // Picked before the paging buttons are handled, so after a click the rest of this pass still
    // shows and edits the old group; the new one appears in the next pass.
    Ref<LevelGroup> group = (*groups)[debugGroupIndex];
    Ref<LevelProgressStore> store = LevelProgressStore::get_Instance();
    const Ref<HighestLevelTracker> tracker = catalog->highestLevelTracker;
    const float height = OstrevanDiagnostics::DebugGuiScale::get_RowHeight();
    Ref<QuarnEngine::GUIStyle> buttonStyle = OstrevanDiagnostics::DebugGuiStyles::get_Button();

    const bool shown = expanded && draw;
    const Rect paging = DebugGuiLayout::NextRow(cursor, height);
    if (shown)
    {
        // The row is split into eight cells, one for each button and six for the key. At a width
        // of 800 a cell is 87.5, and the eight together take 700.
        const float cell = kCellShare * paging.m_Width;
        int32_t step = 0;
        if (GUI::Button(Rect{paging.m_XMin, paging.m_YMin, cell, height}, PanelText(CatalogTexts::kPanelPrevious), buttonStyle))
            step = -1;
        Ref<QuarnEngine::GUIStyle> bold = ScriptRuntime::New<QuarnEngine::GUIStyle>(OstrevanDiagnostics::DebugGuiStyles::get_Label());
        bold->set_fontStyle(QuarnEngine::FontStyle::Bold);
        bold->set_alignment(QuarnEngine::TextAnchor::MiddleCenter);
        GUI::Label(Rect{paging.m_XMin + cell, paging.m_YMin, 6.0f * cell, height}, group->key, bold);
        if (GUI::Button(Rect{paging.m_XMin + 7.0f * cell, paging.m_YMin, cell, height}, PanelText(CatalogTexts::kPanelNext), buttonStyle))
            step = 1;
        // Adding count before the second remainder keeps the index from going negative: with 5
        // groups, stepping back from 0 gives (-1 + 5) % 5 = 4, and stepping on from 4 gives 0.
        debugGroupIndex = ((debugGroupIndex + step) % count + count) % count;
    }

    Ref<List<CatalogEntry>> entries = group->entries;
    const Rect bulk = DebugGuiLayout::NextRow(cursor, height);
    const float half = bulk.m_Width / 2.0f;
    // Tests draw rather than shown, so the bulk buttons stay usable while the panel is collapsed.
    if (draw &&
        GUI::Button(Rect{bulk.m_XMin, bulk.m_YMin, half, height}, PanelText(CatalogTexts::kPanelSolveAll), buttonStyle))
        for (int32_t i = 0; i < entries->Count(); ++i)
            if (Ref<CatalogEntry> entry = (*entries)[i]; !entry.IsNull())
            {
                // Unforced, so an entry already at the second tier keeps it. Each call also
                // updates the completion and notifies listeners, once per entry.
                store->SetStatus(entry->id, LevelStatuses::kSolved, false);
                RaiseTracker(tracker, entry);
            }
    // Clearing does not touch the tracker, which is told only about entries being set to a solved
    // status.
    if (draw &&
        GUI::Button(Rect{bulk.m_XMin + half, bulk.m_YMin, half, height}, PanelText(CatalogTexts::kPanelClearAll), buttonStyle))
        for (int32_t i = 0; i < entries->Count(); ++i)
            if (Ref<CatalogEntry> entry = (*entries)[i]; !entry.IsNull())
                store->ClearStatus(entry->id);

    for (int32_t i = 0; i < entries->Count(); ++i)
    {
        Ref<CatalogEntry> entry = (*entries)[i];
        DebugGuiLayout::Indent(cursor, kEntryIndent);
        // A null entry still takes its row, so the panel's height depends on the number of entries
        // alone.
        const Rect row = DebugGuiLayout::NextRow(cursor, height);
        if (shown && !entry.IsNull())
        {
            const float rowHalf = row.m_Width / 2.0f;
            GUI::Label(Rect{row.m_XMin, row.m_YMin, rowHalf, height}, EntryLabel(entry), OstrevanDiagnostics::DebugGuiStyles::get_Label());
            const int32_t status = PanelStatusOf(*store, entry->id);
            if (GUI::Button(Rect{row.m_XMin + rowHalf, row.m_YMin, rowHalf, height}, PanelText(CatalogTexts::kPanelStatusNames[status]),
                            buttonStyle))
            {
                // Each click moves one status on, and the remainder wraps the last one round to
                // nothing: 0 to 1, 1 to 2, 2 to 0.
                const int32_t next = (status + 1) % LevelStatuses::kCount;
                if (next == LevelStatuses::kNothing)
                    store->ClearStatus(entry->id);
                else
                {
                    store->SetStatus(entry->id, next, true);
                    RaiseTracker(tracker, entry);
                }
            }
        }
        // Takes the indent back for every row, null entries included; otherwise the rows would
        // shift further right one after another and the returned cursor would stay indented.
        DebugGuiLayout::Indent(cursor, -kEntryIndent);
    }
    return cursor;
}
} // namespace Brenvik
