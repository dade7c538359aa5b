/*
 * Once the base class has initialised and one more step has passed, adds an entry to the developer
 * console for each configured file name, placed under the file system's root path.
 */
#include "Game/Screens/ConsoleFileRegistration.h"

#include "Libraries/Diagnostics/Console/DeveloperConsole.h"
#include "Libraries/FileSystem/Manager/FileSystemManager.h"

#include <string>

namespace Brenvik
{
void ConsoleFileRegistration::Ctor()
{
    Ostrevan::ExtendedBehaviour::Ctor();
    fileNames = ScriptRuntime::New<System::Collections::Generic::List<System::String>>();
}

Ref<System::Object> ConsoleFileRegistration::OnInitialize()
{
    return Ref<System::Object>(InitializeSteps());
}

Ref<System::Collections::IEnumerator> ConsoleFileRegistration::InitializeSteps()
{
    co_yield Ostrevan::ExtendedBehaviour::OnInitialize();
    co_yield nullptr; // the console registers itself first
    Ref<OstrevanDiagnostics::DeveloperConsole> console = OstrevanDiagnostics::DeveloperConsole::get_Instance();
    const std::string root = OstrevanFiles::FileSystemManager::get_RootPath()->ToUtf8();
    // The name is appended as it stands, with no separator added: root "data/" and name "log.txt"
    // give "data/log.txt".
    for (const Ref<System::String>& name : *fileNames)
        console->AddFileEntry(System::String::FromUtf8(root + name->ToUtf8()), false, System::String::Empty());
}
} // namespace Brenvik
