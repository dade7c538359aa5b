/*
 * Gives each test a private set of folders, a cloud plugin with nothing configured and a player
 * loop that advances in fixed steps. The script runtime is started once for the whole test program
 * by a global environment, while the fixture resets the shared state around each test. SetUp
 * creates the folder before the rest, because the path helpers read it, and TearDown removes it
 * last. The free functions convert between C++ strings, script strings, byte arrays and files.
 */
#include "Libraries/FileSystem/Tests/FileSystemFixture.h"

#include "Libraries/FileSystem/Cloud/CloudPluginReceiver.h"
#include "Libraries/FileSystem/Cloud/CloudPrefs.h"
#include "Libraries/FileSystem/Cloud/DocumentStore.h"
#include "Libraries/FileSystem/FileSystemModule.h"
#include "Libraries/FileSystem/Tests/FileSystemTestScripts.h"
#include "Libraries/StandardScripts/StandardScriptsModule.h"
#include "PlatformDependent/iPhonePlayer/ApplicationFolders.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Export/ScriptPlatformOverride.h"
#include "Runtime/Export/Tests/ScriptTestRuntime.h"
#include "Runtime/GameCode/MessagesByName.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "ScriptAPI/Core/PlayerPrefs.h"
#include "StandIns/UIKit/DeviceProfile.h"

#include <cstring>
#include <fstream>
#include <sstream>

namespace FileSystemTests
{
namespace
{
// Shared by the loop managers and RunFrame, so the clock moves by exactly the period the loop was
// created with.
constexpr double kFramePeriod = 1.0 / 30.0;

class Environment : public testing::Environment
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(
            StartScriptTestRuntime({&Ostrevan::RegisterStandardScripts, &OstrevanFiles::RegisterFileSystemScripts,
                                    &RegisterFileSystemTestScripts}));
    }
};
// The variable exists so that the registration runs during static initialisation, before the
// tests. GoogleTest takes ownership of the environment, so it is not deleted here.
const testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new Environment);
} // namespace

FileSystemFixture::FileSystemFixture()
    : ScriptAPIFixture({"Ostrevan.StandardScripts.dll", "Ostrevan.FileSystem.dll", "FileSystemTests.dll"})
{
}

void FileSystemFixture::SetUp()
{
    m_Folder = std::make_unique<FoundationTestFolder>();
    // Writing a file is what creates its folder. The two placeholders are removed again so that
    // both folders start empty, which tests that count the files rely on.
    m_Folder->Write("Cloud/Documents/.keep", "");
    std::remove(m_Folder->Write("Library/Documents/.keep", "").c_str());
    std::remove((CloudFolder() + "/.keep").c_str());
    ScriptAPIFixture::SetUp();
    ResetCloudPluginSettings();
    ClearScriptPlatformForTesting();
    ResetDeviceProfile();
    OstrevanFiles::CloudPrefs::ResetForTests();
    // The document store keeps its first choice of folder, so a cloud choice would otherwise carry
    // over into the next test.
    OstrevanFiles::DocumentStore::ResetForTests();
    QuarnEngine::PlayerPrefs::DeleteAll();
    m_LoopManagers.Create(kFramePeriod);
    DeliverQueuedMessages(); // nothing left from another test
    RunFrame();
    // Cleared after the first frame, so that what is logged during set-up does not enter the
    // tests' counts.
    m_Log.Clear();
}

void FileSystemFixture::TearDown()
{
    OstrevanFiles::CloudPluginReceiver::ResetForTests();
    OstrevanFiles::CloudPrefs::ResetForTests();
    OstrevanFiles::DocumentStore::ResetForTests();
    ResetCloudPluginSettings();
    ClearScriptPlatformForTesting();
    ResetDeviceProfile();
    m_LoopManagers.Destroy();
    ScriptAPIFixture::TearDown();
    // Released last, after the parts that may still use paths inside it.
    m_Folder.reset();
}

void FileSystemFixture::RunFrame()
{
    // The clock moves first, so the frame sees a full period gone by.
    m_Clock.Advance(kFramePeriod);
    PlayerLoop();
}

std::string FileSystemFixture::DataFolder() const
{
    return m_Folder->Library() + "/Documents";
}

CloudPluginSettings FileSystemFixture::SignedIn() const
{
    CloudPluginSettings settings;
    settings.identityToken = "<0a1b2c3d 4e5f6071 8293a4b5>";
    settings.cloudDocumentsFolder = CloudFolder();
    // Beside the cloud documents folder, not in it, so the store's file does not appear among the
    // documents.
    settings.keyValueStoreFile = m_Folder->Root() + "/Cloud/KeyValueStore.json";
    return settings;
}

int FileSystemFixture::CountLogged(const char* text) const
{
    int count = 0;
    // Counts entries, not occurrences: a message holding the text twice adds one.
    for (const CapturedLogEntry& entry : m_Log.GetEntries())
        if (std::strstr(entry.message.c_str(), text) != nullptr)
            ++count;
    return count;
}

int FileSystemFixture::CountErrors() const
{
    int count = 0;
    // The comparisons bind before the conditional, so an entry adds 1 or 0. Warnings are not
    // counted.
    for (const CapturedLogEntry& entry : m_Log.GetEntries())
        count += entry.type == LogType::Error || entry.type == LogType::Exception ? 1 : 0;
    return count;
}

Ref<System::String> Text(const char* text)
{
    return System::String::FromUtf8(text);
}

Ref<System::Array<uint8_t>> Bytes(std::string_view bytes)
{
    Ref<System::Array<uint8_t>> array = System::Array<uint8_t>::New(static_cast<int32_t>(bytes.size()));
    // An empty view may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (!bytes.empty())
        std::memcpy(array->Data(), bytes.data(), bytes.size());
    return array;
}

std::string BytesText(const Ref<System::Array<uint8_t>>& bytes)
{
    // The length is passed along, so zero bytes inside the data do not cut the string short. The
    // array must not be null.
    return std::string(reinterpret_cast<const char*>(bytes->Data()), static_cast<size_t>(bytes->Length()));
}

std::string ReadFileText(const std::string& path)
{
    // Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty string,
    // the same as an empty file.
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}
} // namespace FileSystemTests
