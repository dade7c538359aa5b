#pragma once
// The report overlay's surroundings in a test: a fresh temporary folder as the player's Documents folder,
// the log relay and the run-log files reset and the user text's preferences key removed, all undone at
// the end. Main thread.
#include "Libraries/Diagnostics/Components/ReportOverlay.h"
#include "Libraries/StandardScripts/Utilities/LogMessageHook.h"
#include "PlatformDependent/iPhonePlayer/ApplicationFolders.h"
#include "ScriptAPI/Core/PlayerPrefs.h"
#include "Tests/TestFolders.h"

#include <filesystem>
#include <string>

namespace ReportOverlayTests
{
class OverlayDocuments
{
public:
    explicit OverlayDocuments(const char* name) : m_Folder(TestFolders::MakeFolderIn(TestFolders::TemporaryFolder(), name))
    {
        Ostrevan::LogMessageHook::ResetForTests();
        OstrevanDiagnostics::LogFiles::ResetForTests();
        m_Documents = m_Folder + "/Documents";
        ApplicationFolderPaths paths;
        paths.documentsPath = m_Documents.c_str();
        SetApplicationFolders(paths);
        QuarnEngine::PlayerPrefs::DeleteKey(UserTextKey());
    }
    ~OverlayDocuments()
    {
        QuarnEngine::PlayerPrefs::DeleteKey(UserTextKey());
        ResetApplicationFolders();
        Ostrevan::LogMessageHook::ResetForTests();
        OstrevanDiagnostics::LogFiles::ResetForTests();
        if (!m_Folder.empty())
            std::filesystem::remove_all(m_Folder);
    }
    OverlayDocuments(const OverlayDocuments&) = delete;
    OverlayDocuments& operator=(const OverlayDocuments&) = delete;

    // Empty when the folder could not be made.
    const std::string& Folder() const { return m_Folder; }
    const std::string& Documents() const { return m_Documents; }
    static ScriptRuntime::Ref<System::String> UserTextKey()
    {
        return System::String::FromUtf8(OstrevanDiagnostics::ReportOverlay::kUserTextKey);
    }

private:
    std::string m_Folder;
    std::string m_Documents;
};
} // namespace ReportOverlayTests
