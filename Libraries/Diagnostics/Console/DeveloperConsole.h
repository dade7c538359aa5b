#pragma once
// DeveloperConsole: the developer console, one a scene. It keeps the file entries other components add
// ({path, loaded, text}) and shows each as a label row of the developer GUI while enabled. While it is
// enabled the game's own readings (frame-rate extremes) are suspended: the console's drawing is not the
// game's. Main thread.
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
    void OnGUI();
    // One label row per entry ("path: loaded" or "path: missing", then its text when there is one).
    DebugGuiLayout DrawFileEntries(DebugGuiLayout cursor);

    ScriptRuntime::Ref<System::Collections::Generic::List<ConsoleFileEntry>> files;
};
} // namespace OstrevanDiagnostics
