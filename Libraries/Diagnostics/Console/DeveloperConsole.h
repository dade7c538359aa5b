#pragma once
// DeveloperConsole: the file list of the developer console, one a scene. It keeps the file entries other
// components add ({path, loaded, text}); the console (DebugConsole) shows them through the marked
// DrawFileEntries, a label row each. Main thread.
#include "Libraries/Diagnostics/Console/InspectorAttributes.h"
#include "Libraries/Diagnostics/DebugGui/DebugGuiLayout.h"
#include "Libraries/StandardScripts/Singletons/SingletonMonoBehaviour.h"
#include "StandIns/ScriptRuntime/List.h"

namespace OstrevanDiagnostics
{
class SCRIPT_ATTR(Serializable) ConsoleFileEntry final : public System::Object
{
    SCRIPT_CLASS(ConsoleFileEntry, System::Object)

public:
    ScriptRuntime::Ref<System::String> path;
    bool loaded = false;
    ScriptRuntime::Ref<System::String> text;
};

class DeveloperConsole final : public Ostrevan::SingletonMonoBehaviour<DeveloperConsole>
{
    SCRIPT_CLASS(DeveloperConsole, Ostrevan::SingletonMonoBehaviour<DeveloperConsole>)

public:
    void Ctor();
    void AddFileEntry(ScriptRuntime::Ref<System::String> path, bool loaded, ScriptRuntime::Ref<System::String> text);
    // The console's draw method: one label row per entry ("path: loaded" or "path: missing", then its text
    // when there is one). It takes the layout alone, so the console's measuring call, at width 0, runs it
    // too: a layout without width only counts the rows, and measuring draws nothing.
    SCRIPT_ATTR(DebugDraw) DebugGuiLayout DrawFileEntries(DebugGuiLayout layout);

    ScriptRuntime::Ref<System::Collections::Generic::List<ConsoleFileEntry>> files;
};
} // namespace OstrevanDiagnostics
