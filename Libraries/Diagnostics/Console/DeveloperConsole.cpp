/*
 * Keeps a list of file entries and draws them as label rows in the order they were added. The same
 * loop serves measuring and drawing: a layout without width advances over the rows but paints
 * none. Both passes must therefore take the same rows, or the measured height would not fit what
 * is drawn.
 */
#include "Libraries/Diagnostics/Console/DeveloperConsole.h"

#include "Libraries/Diagnostics/DebugGui/DebugGuiScale.h"
#include "Libraries/Diagnostics/DebugGui/DebugGuiStyles.h"
#include "ScriptAPI/IMGUI/GUI.h"

#include <string>

namespace OstrevanDiagnostics
{
using ScriptRuntime::Ref;

void DeveloperConsole::Ctor()
{
    QuarnEngine::MonoBehaviour::Ctor();
    files = ScriptRuntime::New<System::Collections::Generic::List<ConsoleFileEntry>>();
}

// Entries are not matched by path, so adding a path twice lists it twice.
void DeveloperConsole::AddFileEntry(Ref<System::String> path, bool loaded, Ref<System::String> text)
{
    Ref<ConsoleFileEntry> entry = ScriptRuntime::New<ConsoleFileEntry>();
    entry->path = path;
    entry->loaded = loaded;
    entry->text = text;
    files->Add(entry);
}

DebugGuiLayout DeveloperConsole::DrawFileEntries(DebugGuiLayout layout)
{
    const bool draw = layout.width > 0.0f;
    // Styles are needed by the labels alone, so a measuring pass leaves them uncreated.
    if (draw)
        DebugGuiStyles::Create();
    const float height = DebugGuiScale::get_RowHeight();
    for (int32_t i = 0; i < files->Count(); ++i)
    {
        const Ref<ConsoleFileEntry>& entry = (*files)[i];
        // Taken outside the draw test because this call advances layout, which is what measuring
        // relies on.
        const QuarnEngine::Rect row = DebugGuiLayout::NextRow(layout, height);
        if (draw)
        {
            const std::string path = entry->path ? entry->path->ToUtf8() : std::string();
            QuarnEngine::GUI::Label(row, System::String::FromUtf8(path + (entry->loaded ? ": loaded" : ": missing")),
                                    DebugGuiStyles::get_Label());
        }
        // An entry without text takes one row, not two: two entries of which one has text use
        // three rows.
        if (System::String::IsNullOrEmpty(entry->text.Get()))
            continue;
        const QuarnEngine::Rect textRow = DebugGuiLayout::NextRow(layout, height);
        if (draw)
            QuarnEngine::GUI::Label(textRow, entry->text, DebugGuiStyles::get_Label());
    }
    // The parameter is a copy, so the caller learns of the used rows only through this result.
    return layout;
}
} // namespace OstrevanDiagnostics
