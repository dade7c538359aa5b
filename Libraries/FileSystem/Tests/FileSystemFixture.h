#pragma once
// The file-storage library's tests: the script API fixture with the library's image among the script
// manager's assemblies (so the receiver component gets its wrapper), a private folder holding the
// application's Library and Documents folders (the persistent data folder) and a cloud documents
// folder, the fake cloud plugin reset to nothing configured, the platform back to the handheld player's,
// and whole player-loop frames under a clock the test moves.
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "Runtime/Misc/Tests/FakeLoopClock.h"
#include "Runtime/Misc/Tests/LoopTestManagers.h"
#include "StandIns/CloudPlugin/CloudPluginSettings.h"
#include "StandIns/Foundation/Tests/FoundationTestFolder.h"

#include <memory>
#include <string>

namespace FileSystemTests
{
using ScriptRuntime::Ref;

class FileSystemFixture : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    FileSystemFixture();
    void SetUp() override;
    void TearDown() override;

public:
    // One player-loop frame, one frame period later.
    void RunFrame();
    // The persistent data folder (the application's Documents folder).
    std::string DataFolder() const;
    std::string CloudFolder() const { return m_Folder->Root() + "/Cloud/Documents"; }
    // Settings of a signed-in account whose cloud documents and key-value store are in the test folder.
    CloudPluginSettings SignedIn() const;
    int CountLogged(const char* text) const;
    int CountErrors() const;

    std::unique_ptr<FoundationTestFolder> m_Folder;
    FakeLoopClock m_Clock;
    LoopTestManagers m_LoopManagers;
};

Ref<System::String> Text(const char* text);
Ref<System::Array<uint8_t>> Bytes(std::string_view bytes);
std::string BytesText(const Ref<System::Array<uint8_t>>& bytes);
std::string ReadFileText(const std::string& path);
} // namespace FileSystemTests
