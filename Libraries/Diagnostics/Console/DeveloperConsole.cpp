#include "Libraries/Diagnostics/Console/DeveloperConsole.h"

#include "Libraries/Diagnostics/DebugGui/DebugGuiScale.h"
#include "Libraries/Diagnostics/DebugGui/DebugGuiStyles.h"
#include "ScriptAPI/IMGUI/GUI.h"
#include "ScriptAPI/Core/Screen.h"

#include <string>

namespace OstrevanDiagnostics
{
using ScriptRuntime::Ref;

void DeveloperConsole::Ctor()
{
    QuarnEngine::MonoBehaviour::Ctor();
    files = ScriptRuntime::New<System::Collections::Generic::List<ConsoleFileEntry>>();
}

void DeveloperConsole::AddFileEntry(Ref<System::String> path, bool loaded, Ref<System::String> text)
{
    Ref<ConsoleFileEntry> entry = ScriptRuntime::New<ConsoleFileEntry>();
    entry->path = path;
    entry->loaded = loaded;
    entry->text = text;
    files->Add(entry);
}

void DeveloperConsole::OnGUI()
{
    DebugGuiLayout cursor{0.0f, 0.0f, static_cast<float>(QuarnEngine::Screen::get_width())};
    DrawFileEntries(cursor);
}

DebugGuiLayout DeveloperConsole::DrawFileEntries(DebugGuiLayout cursor)
{
    DebugGuiStyles::Create();
    for (int32_t i = 0; i < files->Count(); ++i)
    {
        const Ref<ConsoleFileEntry>& entry = (*files)[i];
        const std::string path = entry->path ? entry->path->ToUtf8() : std::string();
        QuarnEngine::GUI::Label(DebugGuiLayout::NextRow(cursor, DebugGuiScale::get_RowHeight()),
                                System::String::FromUtf8(path + (entry->loaded ? ": loaded" : ": missing")),
                                DebugGuiStyles::get_Label());
        if (!System::String::IsNullOrEmpty(entry->text.Get()))
            QuarnEngine::GUI::Label(DebugGuiLayout::NextRow(cursor, DebugGuiScale::get_RowHeight()), entry->text,
                                    DebugGuiStyles::get_Label());
    }
    return cursor;
}
} // namespace OstrevanDiagnostics
